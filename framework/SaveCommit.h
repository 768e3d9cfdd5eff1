#pragma once
// A change of the player's economy and the state that explains it reach the
// saved data in one commit: crystals paid with the chest that is gone, the
// stock spent with the building bought, the Brewling won with its crystals
// and the next level. While a SaveCommit lives the store's writes stay in
// memory; when the outermost one ends, the garden world on show is written
// too and everything goes to the file in one transaction, so a game killed at
// any instant keeps the change and its cause together, or neither.
#include "engine/storage/KeyValueStore.h"

class [[nodiscard]] SaveCommit {
public:
    SaveCommit();
    ~SaveCommit();
    SaveCommit(const SaveCommit&) = delete;
    SaveCommit& operator=(const SaveCommit&) = delete;

    // One is open: whatever changes now commits with the whole world on show.
    static bool isOpen() { return depth > 0; }

private:
    // Ends after the destructor's body, which writes the world into it.
    engine::SaveStore::Group group;
    inline static int depth = 0;
};
