#pragma once
// A new id for every slice request, so a piece that several rays hit takes part
// in one request once. Ids start at 0 and never repeat within a run.
class SliceIdProvider {
public:
    static int NewId();
};
