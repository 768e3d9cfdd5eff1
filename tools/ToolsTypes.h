#pragma once
// Registers the tool classes that templates name.
void RegisterToolsTypes();
