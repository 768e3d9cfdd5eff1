#pragma once
// The pause popup: the element protocol as it stands, nothing of its own.
#include "screens/UI_ElementBase.h"

class UI_Pause : public UI_Popup {};
