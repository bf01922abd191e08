#pragma once
// Where the board takes new pieces from: the pool of the running scene, which installs
// itself while it lives. Without one the board cannot create pieces.

#include <string_view>

#include "engine/service.h"

namespace duomatch {

namespace engine {
class GameObject;
class Object;
}  // namespace engine

class PieceSource {
 public:
  virtual ~PieceSource() = default;

  // The first free copy keyed `tag`, set active or inactive as `active` says; nullptr
  // when there is none. `canBeActive` also accepts active copies.
  virtual engine::GameObject* GetPooledObject(std::string_view tag,
                                              const engine::Object* activatedBy, bool active,
                                              bool canBeActive) = 0;
  // Takes `obj` back.
  virtual void PutBack(engine::GameObject& obj) = 0;

  // The installed source (main thread); nullptr when there is none. Not owned.
  static PieceSource* Installed() { return installed_.get(); }
  static void Install(PieceSource* source) { installed_.Register(source); }
  // Clears the installation when it still is `source`.
  static void Uninstall(PieceSource* source) { installed_.Unregister(source); }

 private:
  static inline engine::Service<PieceSource> installed_{"piece source"};
};

}  // namespace duomatch
