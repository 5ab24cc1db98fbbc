#pragma once
// The bullet template that the detective and the guards fire.
#include "engine/core/template.h"

namespace tolvane {

// Tagged "bullet": a small swept ball with bulletScript, flying at `speed`
// units per second. Fire it with bulletScript::Launch.
eng::TemplatePtr makeBulletTemplate(float speed);

}  // namespace tolvane
