#pragma once
// Makes the screen layer's components known by name to templates. The app
// calls it once at start-up; calling it again is harmless.
void RegisterScreensTypes();
