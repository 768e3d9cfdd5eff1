#pragma once
// Lists the garden's classes that templates name, so the linker keeps them.
void RegisterGardenTypes();
