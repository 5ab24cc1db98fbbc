/*
 * Reads the menu's Countinue flag once, at creation; later changes do not reach the label.
 */
#include "ui/UIScript.h"

#include "engine/ui/controls.h"
#include "ui/UIMain.h"

void UIScript::awake() {
    if (UIMain && UIMain->Countinue && loadText) loadText->text = "CONTINUE";
}
