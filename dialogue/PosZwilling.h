#pragma once
// The good twin's two forms: before she has handed over her notebook, and
// after. A room that records her as done shows the second form.
#include "engine/core/component.h"

class PosZwillingPWDialogue : public eng::ComponentOf<PosZwillingPWDialogue> {};
class PosZwillingAfterPW : public eng::ComponentOf<PosZwillingAfterPW> {};
