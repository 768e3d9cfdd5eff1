#pragma once
// Makes the brewing level's classes known to templates and data assets by name.
void RegisterLevelTypes();
