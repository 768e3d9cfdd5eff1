#pragma once
// The revive popup and the skins panel: screens with no behaviour of their own.
#include "screens/UI_ElementBase.h"

class UI_Revive : public UI_Popup {};
class UI_Skins : public UI_Panel {};
