/*
 * Builds a hierarchy of objects that belong to a template and to no world: the constructor makes
 * the root, and create() links later objects beneath it.
 */
#include "engine/core/template.h"

namespace eng {

Template::Template(std::string name) {
    objects_.push_back(std::unique_ptr<Object>(new Object(nextId_++, std::move(name), nullptr, this)));
    root_ = objects_.back().get();
}

Template::~Template() = default;

Object& Template::create(std::string name, Object* parent) {
    objects_.push_back(std::unique_ptr<Object>(new Object(nextId_++, std::move(name), nullptr, this)));
    Object& obj = *objects_.back();
    Object* p = parent ? parent : root_;
    obj.parent_ = p;
    p->children_.push_back(&obj);
    return obj;
}

}  // namespace eng
