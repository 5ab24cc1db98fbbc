// The opponents' look on every shipped set, as the game builds it: each
// gunman and each dog wears it, nobody else wears any of it, and every piece
// of it is drawn only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/foe_look.h"
#include "content/rooms.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "opponents/FoeAlert.h"
#include "opponents/OpponentSupport.h"
#include "tests/support/source_dir.h"

namespace {

const std::string kRooms = testing_support::sourceDir() + "/assets/rooms";

std::vector<std::string> setNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(kRooms))
        if (e.path().extension() == ".json" && e.path().stem() != "lists") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isFoePart(const eng::Object& o) {
    const std::string& n = o.name();
    return n == tolvane::kFoeScar || n == tolvane::kFoeBelt || n == tolvane::kFoeHolster || n == tolvane::kFoeSpike ||
           n == tolvane::kFoeTell || n == tolvane::kFoeStrap;
}

// The opponent `o` is, or belongs to; null for anything else.
const eng::Object* foeOf(const eng::Object& o) {
    for (const eng::Object* p = &o; p; p = p->parent())
        if (IsGunman(*p) || IsAttackDog(*p)) return p;
    return nullptr;
}

std::vector<const eng::Object*> below(const eng::Object& o, std::string_view name) {
    std::vector<const eng::Object*> out;
    for (const eng::Object* c : o.children()) {
        if (c->name() == name) out.push_back(c);
        for (const eng::Object* d : below(*c, name)) out.push_back(d);
    }
    return out;
}

class ShippedSetLook : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        set = loadSetFile(kRooms, GetParam(), errors);
        ASSERT_TRUE(set) << (errors.empty() ? "" : errors.front());
    }
    eng::TemplatePtr set;
};

TEST_P(ShippedSetLook, EveryGunmanWearsTheFoesLookAndCarriesHisTell) {
    for (const auto& o : set->objects()) {
        if (!IsGunman(*o)) continue;
        SCOPED_TRACE(o->name());
        for (const char* part : {"Band", "Tie"}) {
            const eng::Object* p = o->findChild(part);
            ASSERT_TRUE(p && p->getComponent<eng::MeshRenderer>()) << part;
            EXPECT_EQ(p->getComponent<eng::MeshRenderer>()->color, tolvane::kFoeRed) << part;
        }
        EXPECT_EQ(below(*o, tolvane::kFoeScar).size(), 1u);
        EXPECT_EQ(below(*o, tolvane::kFoeBelt).size(), 1u);
        EXPECT_EQ(below(*o, tolvane::kFoeStrap).size(), 2u);
        EXPECT_EQ(below(*o, tolvane::kFoeHolster).size(), 2u);
        const eng::Object* tell = o->findChild(tolvane::kFoeTell);
        ASSERT_TRUE(tell);
        const auto* alert = tell->getComponent<FoeAlert>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->Arm.get(), o->findChild("ArmR"));
        EXPECT_EQ(alert->Hand.get(), o->findChild("HandR"));
        EXPECT_EQ(alert->Band.get(), o->findChild("Band"));
        EXPECT_TRUE(alert->Arm && alert->Hand && alert->Band);
        // Last of his children, so that his own hooks run before it.
        EXPECT_EQ(o->children().back(), tell);
    }
}

TEST_P(ShippedSetLook, EveryDogWearsASpikedCollar) {
    for (const auto& o : set->objects()) {
        if (!IsAttackDog(*o)) continue;
        SCOPED_TRACE(o->name());
        const auto collars = below(*o, "Collar");
        ASSERT_EQ(collars.size(), 1u);
        EXPECT_GE(below(*collars.front(), tolvane::kFoeSpike).size(), 6u);
    }
}

TEST_P(ShippedSetLook, NoBystanderWearsAnyOfItAndNoPieceOfItCanBeTouched) {
    for (const auto& o : set->objects()) {
        const eng::Object* foe = foeOf(*o);
        if (isFoePart(*o)) {
            EXPECT_TRUE(foe) << o->name() << " on " << (o->parent() ? o->parent()->name() : "the room");
            // Drawn only: nothing a body, a contact or a ray could meet.
            EXPECT_FALSE(o->getComponent<eng::Collider>()) << o->name();
            EXPECT_FALSE(o->getComponent<eng::Rigidbody>()) << o->name();
            EXPECT_EQ(o->layer(), eng::Layers::IgnoreRaycast) << o->name();
            for (const eng::Object* c : o->children()) EXPECT_FALSE(c->getComponent<eng::Collider>()) << c->name();
        }
        if (foe) continue;
        if (const auto* r = o->getComponent<eng::MeshRenderer>()) {
            EXPECT_NE(r->color, tolvane::kFoeRed) << o->name() << " of " << (o->parent() ? o->parent()->name() : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSetLook, ::testing::ValuesIn(setNames()),
                         [](const auto& info) { return info.param; });

// Who is dressed, by name: those who can hurt the detective, and not the
// harmless movers beside them (the tout who tails her, the wanderers, the
// rolling barrel), whose behaviours also count as opponents' elsewhere.
TEST(ShippedLook, OnlyThoseWhoShootOrBiteAreDressed) {
    struct Case {
        const char* set;
        const char* name;
        bool dressed;
    };
    for (const Case& c : {Case{"gambling_den", "GunmanA", true}, Case{"gambling_den", "Dealer", true},
                          Case{"gambling_den", "Tout", false}, Case{"smugglers_cellar", "Lookout", true},
                          Case{"kennel", "DogA", true}, Case{"boiler_room", "Terrier", true},
                          Case{"boiler_room", "Stoker", false}, Case{"boiler_room", "Barrel", false},
                          Case{"garage", "Drunk", false}}) {
        SCOPED_TRACE(std::string(c.set) + "/" + c.name);
        std::vector<std::string> errors;
        const auto set = loadSetFile(kRooms, c.set, errors);
        ASSERT_TRUE(set);
        const eng::Object* who = set->root().findChild(c.name);
        ASSERT_TRUE(who);
        size_t parts = 0;
        for (const auto& o : set->objects())
            if (o->isDescendantOf(who) && isFoePart(*o)) ++parts;
        EXPECT_EQ(parts > 0, c.dressed) << parts << " parts";
    }
}

// The sets that hold opponents are among those checked: a move of the
// folder or a rename of the kinds would otherwise pass every case above.
TEST(ShippedLook, TheSetsHoldGunmenAndDogsToDress) {
    int gunmen = 0, dogs = 0;
    for (const std::string& name : setNames()) {
        std::vector<std::string> errors;
        const auto set = loadSetFile(kRooms, name, errors);
        ASSERT_TRUE(set) << name;
        for (const auto& o : set->objects()) {
            gunmen += IsGunman(*o);
            dogs += IsAttackDog(*o);
        }
    }
    EXPECT_GE(gunmen, 10);
    EXPECT_GE(dogs, 3);
}

}  // namespace
