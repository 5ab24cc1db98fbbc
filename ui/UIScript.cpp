#include "ui/UIScript.h"

#include "engine/ui/controls.h"
#include "ui/UIMain.h"

void UIScript::awake() {
    // Only over a save to continue: after a failed first save the button
    // stays greyed, and must not say what it cannot do.
    if (UIMain && UIMain->Countinue && loadText && ::UIMain::SaveFileExists()) loadText->text = "CONTINUE";
}
