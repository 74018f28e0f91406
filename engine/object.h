// The object model: game objects with a transform and components, weak handles, deferred
// destruction, lookups and deep copies of template objects.
//
// Every object lives in the one World (a flat list in creation order). Parents do not own their
// children; the World does. Destroy() is queued and carried out at the end of the frame, so an
// object never vanishes under a caller that is still walking it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/math.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class Sequence;
class SequenceHandle;

/// Shared liveness record: handles keep it after the object has gone.
struct ObjectLife {
  bool alive = true;
  void* object = nullptr;
};

/// Base of everything with an identity: a stable instance id, unique for the run.
class Object {
 public:
  Object();
  Object(const Object&);  // a copy is a new object with its own id
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();
  uint64_t GetInstanceID() const { return id_; }
  const std::shared_ptr<ObjectLife>& Life() const { return life_; }

 private:
  uint64_t id_;
  std::shared_ptr<ObjectLife> life_;
};

/// Weak handle: reads as empty once its object has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->Life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { life_.reset(); ptr_ = nullptr; }

 private:
  std::shared_ptr<ObjectLife> life_;
  T* ptr_ = nullptr;
};

/// Position, rotation (degrees about z) and scale of an object relative to its parent.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  Vec3 localPosition{0, 0, 0};
  float localRotation = 0;  ///< Euler z, degrees, counter-clockwise
  Vec3 localScale{1, 1, 1};

  Transform* parent() const { return parent_; }
  /// Reparents, keeping the local values. The child goes last among its new siblings.
  void SetParent(Transform* newParent, bool keepWorldPosition = false);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  /// The first descendant with this name; a path "A/B" walks child names.
  Transform* Find(const std::string& path) const;

  /// World values, composed through the parents.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec2 lossyScale() const;
  /// Maps a point from this object's local space to world space and back.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

/// Behaviour attached to a game object. Lifecycle: Awake when the object first becomes active,
/// OnEnable/OnDisable with the active state, Start before the first Update, Update every frame,
/// FixedUpdate every physics step, OnDestroy when the object or component goes away.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled(other.enabled) {}
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  bool enabled = true;
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}

  /// Pointer input (mouse, touch, the automation driver's taps). A component that takes clicks
  /// says so; hit-testing (UI rectangles, sprite bounds) belongs to the drawing systems.
  virtual bool AcceptsClicks() const { return false; }
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
  virtual void OnPointerClick() {}

  /// A copy for Instantiate; components that cannot be copied return null (and are skipped).
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  /// After Instantiate: rewrite handles that pointed into the template so they point into the copy.
  virtual void RemapReferences(const std::function<GameObject*(GameObject*)>& /*map*/) {}

  /// Starts a sequence owned by this component (include engine/sequence.h to call these).
  SequenceHandle StartSequence(Sequence sequence);
  /// Stops exactly the sequences this component started.
  void StopAllSequences();

  /// Shortcuts to the object's own lookups.
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class World;
  friend void Destroy(Component*);
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
};

/// Declares the usual deep copy of a component type (its fields copied as they are).
#define ENGINE_CLONEABLE(Type) \
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Type>(*this); }

class GameObject : public Object {
 public:
  ~GameObject() override = default;
  /// Creates an object in the World, under `parent` when given.
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";
  Transform transform{this};

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyQueued_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  /// Depth first, this object included.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (auto* child : transform.children())
      if (auto t = child->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent())
      if (auto c = t->gameObject()->template GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Keeps the object (and its children) when another scene replaces the current one.
  bool dontDestroyOnLoad = false;
  /// The scene generation this object belongs to (0 before any scene).
  int scene = 0;

 private:
  friend class World;
  friend class Transform;
  friend void Destroy(GameObject*);
  friend GameObject* Instantiate(GameObject*, Transform*);
  explicit GameObject(std::string n) : name(std::move(n)) {}
  void Attach(std::unique_ptr<Component> c);
  void ActivationChanged(bool nowActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* child : transform.children())
      child->gameObject()->template CollectInChildren<T>(out, includeInactive);
  }

  bool active_ = true;
  bool destroyQueued_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

/// Queues the object and all its children for destruction at the end of the frame.
void Destroy(GameObject* object);
/// Queues a component alone for destruction at the end of the frame.
void Destroy(Component* component);
/// Queues destruction after `seconds` of game time.
void Destroy(GameObject* object, float seconds);
/// Marks a root object (and so its children) to survive scene changes.
void DontDestroyOnLoad(GameObject* object);
/// A deep copy of `original` (children and cloneable components), placed under `parent`.
/// Awake runs on the copy's components once the whole copy exists.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, Vec3 position, Transform* parent = nullptr);

/// Every object of the run, in creation order, and the per-frame work over them.
class World {
 public:
  static World& Get();

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  /// First active component of type T (inactive ones too when asked), in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
      for (auto* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }
  /// The first active object with this name, or null.
  GameObject* Find(const std::string& name) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;

  /// One frame of behaviour: Start for new components, then Update, then LateUpdate.
  void UpdateComponents();
  /// One physics step of behaviour.
  void FixedUpdateComponents();
  /// Carries out queued destructions (timed ones whose time has come included).
  void FlushDestroyed();
  /// Destroys every object not marked to survive (scene replacement); runs OnDestroy.
  void DestroySceneObjects();
  /// Destroys everything (end of run, test tear-down).
  void Clear();

  /// While a batch is being built (a scene or a copy), Awake waits for the batch to end.
  void BeginBatch();
  void EndBatch();

  int currentScene = 0;

 private:
  friend class GameObject;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void Destroy(GameObject*, float);
  friend GameObject* Instantiate(GameObject*, Transform*);
  void RunAwake(Component* c);
  static GameObject* CopyTree(GameObject* src, Transform* parent,
                              std::vector<std::pair<GameObject*, GameObject*>>& map);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> pendingAwake_;
  int batchDepth_ = 0;
  bool destroyPending_ = false;
  struct TimedDestroy {
    Ref<GameObject> object;
    float at;
  };
  std::vector<TimedDestroy> timedDestroys_;
};

template <class T> T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
