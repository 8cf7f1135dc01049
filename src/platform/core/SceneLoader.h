#pragma once
// Reads scene and template documents into objects, and writes the state dump.
//
// A document: {"objects": [OBJECT, ...]}; a template file holds one OBJECT.
// OBJECT: {"name", "tag", "layer", "active", "position": [x,y,z], "rotation": [x,y,z] (Euler
// degrees), "scale", "components": [{"type": "Name", "<field>": value, ...}], "children": [...]}
// or {"template": "templates/x.json", ...overrides of name/tag/layer/active/transform...,
// "components": [...fields patched on the template root's components of that type...]}.
// References are object paths: in a scene from its roots ("Player/Hips"), in a template
// from the template's root ("Hips/Spine", "." for the root itself). An event field is a list of
// {"target": PATH, "call": "Type.Method", "arg": value}.
// Any error refuses the whole file: nothing of it enters the scene, and the message names the
// file, the object and the field.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace hop {

class Engine;
class GameObject;
class Transform;

class SceneLoader {
 public:
  static bool BuildScene(Engine& engine, const std::string& text, const std::string& file,
                         std::vector<GameObject*>& roots, std::string& error);
  // A template tree, not yet awake. Null and logged on error.
  static GameObject* BuildTemplate(Engine& engine, const std::string& path, Transform* parent);
  // Every live object with its reflected fields.
  static nlohmann::json Dump(const Engine& engine);
  static nlohmann::json DumpObject(const GameObject& o);

  // The loader's own steps: an object outside the scene, and dropping such objects.
  static GameObject& NewDetached(Engine& engine, std::string name, Transform* parent);
  static void Discard(Engine& engine, const std::vector<GameObject*>& created);
};

}  // namespace hop
