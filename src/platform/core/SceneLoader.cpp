/*
 * Builds object trees from JSON scene and template documents, and writes live objects out as a
 * JSON dump. BuildObject walks a document recursively and, at a "template" key, hands over to
 * BuildTemplateTree, which opens a Reader of its own and calls BuildObject again. References are
 * only noted while reading; Finish resolves them once the roots are known, then validates the
 * components the document made. New objects go into one created list shared by the whole nest, so
 * on failure BuildScene or BuildTemplate can pass everything to Discard.
 */
#include "platform/core/SceneLoader.h"

#include <functional>
#include <optional>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {
namespace {

constexpr int kMaxTemplateDepth = 16;

// One document being read: a scene file, or one template copy.
struct Reader {
  Engine& engine;
  std::string file;
  std::vector<GameObject*>& created;  // everything made, shared with nested templates
  // Where ResolveIn starts its search. Filled by the builders before Finish runs, since no path
  // resolves against an empty list.
  std::vector<GameObject*> roots;
  ReadContext ctx;
  // Components this document created itself, for Finish to validate. Those of a nested template
  // are in that template's own Reader.
  std::vector<Component*> loaded;
  std::string error;
  int depth = 0;

  bool Fail(const GameObject* o, const std::string& where, const std::string& why) {
    // The first error wins, so callers further out can fail again without hiding the cause.
    if (error.empty())
      error = file + ": object '" + (o ? o->path() : std::string("?")) + "'" +
              (where.empty() ? "" : ": " + where) + ": " + why;
    return false;
  }
};

// In a template the path is relative to the single root, so "Hips/Spine" starts below it. In a
// scene the first segment names a root: "Player/Hips" picks the root "Player" and then finds
// "Hips" under it.
GameObject* ResolveIn(const std::vector<GameObject*>& roots, const std::string& path,
                      bool templateRoot) {
  if (roots.empty()) return nullptr;
  if (templateRoot) {
    GameObject* root = roots.front();
    if (path.empty() || path == ".") return root;
    if (Transform* t = root->transform().Find(path)) return &t->gameObject();
  }
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (GameObject* r : roots) {
    // Roots may share a name. If the rest of the path is not under this one, the loop goes on to
    // the next root of that name.
    if (r->name != first) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

bool ReadEvent(Reader& r, GameObject& o, const std::string& where, const json& j, Event& ev) {
  if (!j.is_array()) return r.Fail(&o, where, "expected a list of {target, call, arg}");
  // The list replaces the bindings the event had, so a patch on a template's event does not add to
  // them.
  ev.bindings.clear();
  // Sized once before the loop: the fixups below keep the address of each binding, and growing the
  // vector later would move them.
  ev.bindings.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const json& b = j[i];
    Event::Binding& out = ev.bindings[i];
    if (!b.is_object() || !b.contains("call") || !b["call"].is_string())
      return r.Fail(&o, where, "binding " + std::to_string(i) + " needs \"call\": \"Type.Method\"");
    const std::string call = b["call"].get<std::string>();
    const size_t dot = call.find('.');
    // A call without a dot, an unknown type and an unknown method all leave m null and share one
    // error.
    const TypeInfo* type =
        dot == std::string::npos ? nullptr : Reflection::Find(call.substr(0, dot));
    const MethodInfo* m = type ? type->FindMethod(call.substr(dot + 1)) : nullptr;
    if (!m) return r.Fail(&o, where, "unknown method '" + call + "'");
    out.type = type->name;
    out.method = m->name;
    out.arg.kind = m->arg;
    const json arg = b.value("arg", json());
    std::string why;
    switch (m->arg) {
      case MethodArg::Kind::none:
        break;
      case MethodArg::Kind::integer:
        if (!FieldCodec<int>::Read(arg, out.arg.i, r.ctx, why))
          return r.Fail(&o, where, "arg: " + why);
        break;
      case MethodArg::Kind::real:
        if (!FieldCodec<float>::Read(arg, out.arg.f, r.ctx, why))
          return r.Fail(&o, where, "arg: " + why);
        break;
      case MethodArg::Kind::text:
        if (!FieldCodec<std::string>::Read(arg, out.arg.s, r.ctx, why))
          return r.Fail(&o, where, "arg: " + why);
        break;
    }
    const json target = b.value("target", json("."));
    if (!target.is_string()) return r.Fail(&o, where, "target: expected an object path");
    const std::string path = target.get<std::string>();
    GameObject* self = &o;
    // The target may be an object further down the document, so the lookup waits for Finish. "."
    // means the object that holds the event, in scenes and templates alike, and skips the path
    // search.
    r.ctx.fixups.push_back([&out, path, &r, self](std::string& err) {
      GameObject* t = path == "." ? self : r.ctx.resolve(path);
      if (!t) return err = "dangling reference '" + path + "'", false;
      out.target = t;
      return true;
    });
  }
  return true;
}

// Reads the fields of one component entry into `c`.
bool ReadComponentFields(Reader& r, GameObject& o, const TypeInfo& type, Component& c,
                         const json& node) {
  for (auto& [key, value] : node.items()) {
    if (key == "type") continue;
    const std::string where = type.name + "." + key;
    // Marks where this field's fixups begin, so that the loop below wraps just those and no
    // earlier field's prefix is added twice.
    const size_t fixupsBefore = r.ctx.fixups.size();
    if (const FieldInfo* f = type.FindField(key)) {
      // The fixups keep pointers to the reader's context: read in place.
      std::string why;
      // Cleared for each field, so a position left by an earlier one cannot get into this field's
      // message.
      r.ctx.at.clear();
      if (!f->read(c, value, r.ctx, why)) return r.Fail(&o, JoinPath(where, r.ctx.at), why);
    } else if (const EventInfo* e = type.FindEvent(key)) {
      if (!ReadEvent(r, o, where, value, e->get(c))) return false;
    } else {
      return r.Fail(&o, where, "unknown field");
    }
    // References resolve later: their messages still name the object and the field.
    const std::string prefix = "object '" + o.path() + "': " + where + ": ";
    for (size_t i = fixupsBefore; i < r.ctx.fixups.size(); ++i)
      r.ctx.fixups[i] = [inner = std::move(r.ctx.fixups[i]), prefix](std::string& err) {
        if (inner(err)) return true;
        err = prefix + err;
        return false;
      };
  }
  return true;
}

bool ReadTransform(Reader& r, GameObject& o, const json& node) {
  // Plain values hold no references, so a throwaway context is enough; fixups pushed to it would
  // not be run.
  ReadContext none;
  std::string why;
  Transform& t = o.transform();
  // Each key is optional and a missing one leaves the object as it is. That lets the same function
  // fill a new object and override a template's root.
  if (node.contains("name")) {
    if (!node["name"].is_string()) return r.Fail(&o, "name", "expected a string");
    o.name = node["name"].get<std::string>();
  }
  if (node.contains("position") &&
      !FieldCodec<vec3>::Read(node["position"], t.localPosition, none, why))
    return r.Fail(&o, "position", why);
  if (node.contains("rotation") &&
      !FieldCodec<quat>::Read(node["rotation"], t.localRotation, none, why))
    return r.Fail(&o, "rotation", why);
  if (node.contains("scale") && !FieldCodec<vec3>::Read(node["scale"], t.localScale, none, why))
    return r.Fail(&o, "scale", why);
  if (node.contains("tag")) {
    if (!node["tag"].is_string()) return r.Fail(&o, "tag", "expected a string");
    o.tag = node["tag"].get<std::string>();
  }
  if (node.contains("layer")) {
    int layer = 0;
    if (!FieldCodec<int>::Read(node["layer"], layer, none, why)) return r.Fail(&o, "layer", why);
    if (layer < 0 || layer > 31) return r.Fail(&o, "layer", "expected 0 to 31");
    o.layer = layer;
  }
  if (node.contains("active")) {
    bool active = true;
    if (!FieldCodec<bool>::Read(node["active"], active, none, why))
      return r.Fail(&o, "active", why);
    o.SetActive(active);  // not in the scene yet: only the flag
  }
  t.Touch();
  return true;
}

// Declared ahead because BuildObject and BuildTemplateTree call each other.
GameObject* BuildTemplateTree(Engine& engine, const std::string& path, Transform* parent,
                              std::vector<GameObject*>& created, std::string& error, int depth);

// Returns null with r.error set on failure. Objects made up to then stay in r.created, and the
// outermost caller drops them.
GameObject* BuildObject(Reader& r, const json& node, Transform* parent) {
  if (!node.is_object()) {
    r.Fail(nullptr, "", "an object must be a JSON object");
    return nullptr;
  }
  GameObject* o = nullptr;
  if (node.contains("template")) {
    if (!node["template"].is_string()) {
      r.Fail(nullptr, "template", "expected a template path");
      return nullptr;
    }
    std::string err;
    // Passing r.created on lets a later failure in this document also drop the template's objects.
    // The template is fully resolved and validated when this returns, before any override is
    // applied.
    o = BuildTemplateTree(r.engine, node["template"].get<std::string>(), parent, r.created, err,
                          r.depth + 1);
    if (!o) {
      // Puts this file's name before the template's message, so nested failures read as a chain
      // from the outer file to the inner one.
      if (r.error.empty()) r.error = r.file + ": " + err;
      return nullptr;
    }
    if (!ReadTransform(r, *o, node)) return nullptr;
    // Patches to the template root's components.
    if (node.contains("components")) {
      if (!node["components"].is_array())
        return r.Fail(o, "components", "expected a list"), nullptr;
      for (const json& cn : node["components"]) {
        if (!cn.is_object() || !cn.contains("type") || !cn["type"].is_string())
          return r.Fail(o, "components", "each component needs a \"type\""), nullptr;
        const std::string typeName = cn["type"].get<std::string>();
        const TypeInfo* type = Reflection::Find(typeName);
        // A patch changes a component the template root already has; it does not add one.
        Component* c = type ? Reflection::FindOn(*o, typeName) : nullptr;
        if (!c)
          return r.Fail(o, "components", "the template has no component '" + typeName + "'"),
                 nullptr;
        // Read with this document's reader, so paths in a patch resolve from this document's roots
        // and not from the template's.
        if (!ReadComponentFields(r, *o, *type, *c, cn)) return nullptr;
      }
    }
    return o;
  }

  // Named once its transform is read, so a bad name is reported like any field.
  o = &SceneLoader::NewDetached(r.engine, "GameObject", parent);
  // Recorded before anything can fail, so that Discard also reaches a half-read object.
  r.created.push_back(o);
  if (!ReadTransform(r, *o, node)) return nullptr;
  if (node.contains("components")) {
    if (!node["components"].is_array()) return r.Fail(o, "components", "expected a list"), nullptr;
    for (const json& cn : node["components"]) {
      if (!cn.is_object() || !cn.contains("type") || !cn["type"].is_string())
        return r.Fail(o, "components", "each component needs a \"type\""), nullptr;
      const std::string typeName = cn["type"].get<std::string>();
      const TypeInfo* type = Reflection::Find(typeName);
      if (!type || !type->create)
        return r.Fail(o, "components", "unknown component '" + typeName + "'"), nullptr;
      // Added to the object before its fields are read, so an error or an event binding can
      // already refer to the owner.
      Component& c = o->AddComponent(type->create());
      r.loaded.push_back(&c);
      if (!ReadComponentFields(r, *o, *type, c, cn)) return nullptr;
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) return r.Fail(o, "children", "expected a list"), nullptr;
    for (const json& child : node["children"])
      if (!BuildObject(r, child, &o->transform())) return nullptr;
  }
  return o;
}

// Call after the roots are filled in and while the Reader is still alive, since the fixups hold
// references to it. Resolving comes before validating, so Validate sees the references in place.
bool Finish(Reader& r, bool templateRoot) {
  if (!r.error.empty()) return false;
  r.ctx.resolve = [&r, templateRoot](const std::string& p) {
    return ResolveIn(r.roots, p, templateRoot);
  };
  for (auto& fix : r.ctx.fixups) {
    std::string why;
    if (!fix(why)) {
      r.error = r.file + ": " + why;
      return false;
    }
  }
  for (Component* c : r.loaded) {
    std::string why;
    if (!c->Validate(why)) {
      const TypeInfo* t = Reflection::Of(*c);
      return r.Fail(&c->gameObject(), t ? t->name : "component", why);
    }
  }
  return true;
}

GameObject* BuildTemplateTree(Engine& engine, const std::string& path, Transform* parent,
                              std::vector<GameObject*>& created, std::string& error, int depth) {
  // Stops a template that includes itself, directly or through others. BuildTemplate starts at 0
  // and a scene's own templates at 1; depth 16 still loads and 17 is refused.
  if (depth > kMaxTemplateDepth) {
    error = "template '" + path + "' nests too deep";
    return nullptr;
  }
  std::string why;
  auto doc = Assets::LoadJson(path, &why);
  if (!doc) {
    error = why;
    return nullptr;
  }
  Reader r{engine, path, created};
  r.depth = depth;
  GameObject* root = BuildObject(r, *doc, parent);
  // The root must be listed before Finish, which resolves every path in the template from it.
  if (root) r.roots.push_back(root);
  if (!root || !Finish(r, true)) {
    // Nothing is dropped here: the objects are in the caller's created list, and the outermost
    // call discards them together.
    error = r.error;
    return nullptr;
  }
  return root;
}

}  // namespace

bool SceneLoader::BuildScene(Engine& engine, const std::string& text, const std::string& file,
                             std::vector<GameObject*>& roots, std::string& error) {
  std::string why;
  std::optional<json> parsed = ParseJson(text, why);
  if (!parsed) {
    error = file + ": " + why;
    return false;
  }
  const json& doc = *parsed;
  // A bare list of objects is accepted as well as an object with an "objects" list.
  const json* list = doc.is_array()
                         ? &doc
                         : (doc.is_object() && doc.contains("objects") ? &doc["objects"] : nullptr);
  if (!list || !list->is_array()) {
    error = file + ": expected {\"objects\": [...]}";
    return false;
  }
  std::vector<GameObject*> created;
  Reader r{engine, file, created};
  bool ok = true;
  for (const json& node : *list) {
    GameObject* o = BuildObject(r, node, nullptr);
    if (!o) {
      ok = false;
      break;
    }
    r.roots.push_back(o);
  }
  // Runs after the last root is built, so the first root may refer to something inside the last.
  if (ok) ok = Finish(r, false);
  if (!ok) {
    error = r.error;
    Discard(engine, created);
    return false;
  }
  // Written on success alone; after a failure the caller's list is unchanged.
  roots = r.roots;
  return true;
}

GameObject* SceneLoader::BuildTemplate(Engine& engine, const std::string& path, Transform* parent) {
  std::vector<GameObject*> created;
  std::string error;
  GameObject* root = BuildTemplateTree(engine, path, parent, created, error, 0);
  if (!root) {
    LogError("cannot instantiate: {}", error);
    Discard(engine, created);
  }
  return root;
}

GameObject& SceneLoader::NewDetached(Engine& engine, std::string name, Transform* parent) {
  return engine.NewObject(std::move(name), parent);
}

void SceneLoader::Discard(Engine& engine, const std::vector<GameObject*>& created) {
  // Never awake, so no calls are owed: unlink and drop.
  for (GameObject* o : created) {
    if (Transform* p = o->transform_.parent_) std::erase(p->children_, &o->transform_);
    o->transform_.parent_ = nullptr;
    o->destroyed_ = true;
    o->inScene_ = false;
  }
  std::erase_if(engine.objects_, [](auto& p) { return p->destroyed_ && !p->inScene_; });
  engine.MarkObjectsChanged();
}

json SceneLoader::DumpObject(const GameObject& o) {
  json j;
  j["name"] = o.name;
  j["path"] = o.path();
  j["tag"] = o.tag;
  j["layer"] = o.layer;
  j["active"] = o.activeSelf();
  // These come from position() and rotation(), while ReadTransform sets localPosition and
  // localRotation. Scale, children and events are not written, so a dump is not a document to load
  // back.
  j["position"] = FieldCodec<vec3>::Write(o.transform().position());
  j["rotation"] = FieldCodec<quat>::Write(o.transform().rotation());
  json comps = json::array();
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    const TypeInfo* t = Reflection::Of(*c);
    json cj;
    // A component without reflection data is still listed, as "?" and with no fields.
    cj["type"] = t ? t->name : "?";
    if (t)
      for (auto& f : t->fields) cj[f.name] = f.write(*c);
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  return j;
}

json SceneLoader::Dump(const Engine& engine) {
  json objects = json::array();
  for (GameObject* o : engine.Objects()) objects.push_back(DumpObject(*o));
  return json{{"scene", engine.activeSceneIndex()}, {"objects", std::move(objects)}};
}

}  // namespace hop
