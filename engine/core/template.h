#pragma once
// Object templates: a hierarchy kept outside every scene. Hooks never run on
// template objects; World::instantiate copies them into the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Template {
public:
    explicit Template(std::string name);
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template();

    const std::string& name() const { return root_->name(); }
    Object& root() { return *root_; }
    const Object& root() const { return *root_; }
    // A new object of this template, under `parent` (the root when null).
    Object& create(std::string name, Object* parent = nullptr);
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

private:
    std::vector<std::unique_ptr<Object>> objects_;  // creation order, root first
    Object* root_ = nullptr;
    uint64_t nextId_ = 1;
};

using TemplatePtr = std::shared_ptr<Template>;

}  // namespace eng
