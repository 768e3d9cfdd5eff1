#pragma once
// Every game folder's class registration, in one list. The app and the test
// world hand it to engine::Install, so templates can name any game class.
void RegisterGameTypes();
