/*
 * Runs the life of game objects: creation, parenting, activation, per-frame callbacks, copying and
 * deferred removal. Create puts an object in the World's list, Attach gives it components, and
 * RunAwake wakes them at once or, inside a batch, when the batch ends. Destroy just sets flags and
 * FlushDestroyed later calls OnDestroy and frees the memory, so raw pointers held during an update
 * pass stay valid until that flush. World coordinates are not cached; they are recomputed by
 * walking the parent links, which SetParent keeps in step with the children lists.
 */
#include "engine/object.h"

#include <algorithm>
#include <atomic>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {
uint64_t NextInstanceId() {
  // Starts at 1, so 0 is not handed out as an id. The atomic increment keeps ids distinct even
  // when objects are made on several threads.
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

Object::Object() : id_(NextInstanceId()), life_(std::make_shared<ObjectLife>()) { life_->object = this; }
// Delegates to the default constructor, so a copy gets its own id and its own life record. Sharing
// the record would empty handles to one object when the other died.
Object::Object(const Object&) : Object() {}
// Handles share this record and may outlive the object, so it is flagged here and freed with its
// last holder.
Object::~Object() { life_->alive = false; }

// ---- Transform ---------------------------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool keepWorldPosition) {
  // Returning early also keeps the sibling order when the parent is unchanged.
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before relinking, because both values are composed through the current parent chain.
  Vec3 worldPos = position();
  float worldRot = rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // The setters turn the saved world values into local ones under the new parent. Local scale is
  // left alone, so the world scale may still change.
  if (keepWorldPosition) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the index counts the siblings without this one. With A, B, C,
  // moving A to 1 gives B, A, C; moving it to 3 clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto* c : children_) {
    // Siblings may share a name, so a match whose subtree lacks the rest of the path does not end
    // the search.
    if (c->owner_->name != head) continue;
    if (slash == std::string::npos) return c;
    if (auto* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  // Direct children were all checked first, so a near match wins over a deeper one.
  if (slash == std::string::npos)
    for (auto* c : children_)
      if (auto* deeper = c->Find(path)) return deeper;
  return nullptr;
}

Vec2 Transform::TransformPoint(Vec2 p) const {
  for (const Transform* t = this; t; t = t->parent_) {
    // Each level scales, then rotates, then translates, and the result is a point in the parent's
    // space. For example (1, 0) with scale 2, rotation 90 and position (3, 0) becomes (2, 0), then
    // (0, 2), then (3, 2).
    p = {p.x * t->localScale.x, p.y * t->localScale.y};
    float a = t->localRotation * kDegToRad, c = std::cos(a), s = std::sin(a);
    p = {p.x * c - p.y * s + t->localPosition.x, p.x * s + p.y * c + t->localPosition.y};
  }
  return p;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  std::vector<const Transform*> chain;
  for (const Transform* t = this; t; t = t->parent_) chain.push_back(t);
  Vec2 p = world;
  // Undoes TransformPoint from the root down, with the steps of each level reversed. (3, 2) from
  // the example there becomes (0, 2), then (2, 0), then (1, 0).
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* t = *it;
    p = p - t->localPosition.xy();
    float a = -t->localRotation * kDegToRad, c = std::cos(a), s = std::sin(a);
    p = {p.x * c - p.y * s, p.x * s + p.y * c};
    // A zero scale flattens its axis and cannot be inverted, so that coordinate becomes 0 instead
    // of dividing by zero.
    p = {t->localScale.x != 0 ? p.x / t->localScale.x : 0, t->localScale.y != 0 ? p.y / t->localScale.y : 0};
  }
  return p;
}

Vec3 Transform::position() const {
  float z = localPosition.z;
  // Depth is a plain sum along the chain, untouched by scale or rotation. SetPosition subtracts
  // the same sum: world z 5 under a parent at z 2 is stored as 3.
  for (const Transform* t = parent_; t; t = t->parent_) z += t->localPosition.z;
  // Starts from the parent, because an object's own rotation and scale do not move its origin.
  Vec2 p = parent_ ? parent_->TransformPoint(localPosition.xy()) : localPosition.xy();
  return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vec2 p = parent_->InverseTransformPoint(world.xy());
  float z = world.z;
  for (const Transform* t = parent_; t; t = t->parent_) z -= t->localPosition.z;
  localPosition = {p.x, p.y, z};
}

float Transform::rotation() const {
  float r = 0;
  // The sum is not wrapped to a full turn: 350 under 20 reads as 370. SetRotation relies on the
  // same plain sum.
  for (const Transform* t = this; t; t = t->parent_) r += t->localRotation;
  return r;
}

void Transform::SetRotation(float worldDegrees) {
  localRotation = worldDegrees - (parent_ ? parent_->rotation() : 0.f);
}

Vec2 Transform::lossyScale() const {
  Vec2 s{1, 1};
  // Multiplies axis by axis and ignores rotation between levels, so it does not describe the skew
  // that a rotated child gets under an unevenly scaled parent.
  for (const Transform* t = this; t; t = t->parent_) s = {s.x * t->localScale.x, s.y * t->localScale.y};
  return s;
}

// ---- Component ---------------------------------------------------------------------------------

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// ---- GameObject --------------------------------------------------------------------------------

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  auto& world = World::Get();
  world.objects_.push_back(std::unique_ptr<GameObject>(new GameObject(name)));
  GameObject* o = world.objects_.back().get();
  o->scene = world.currentScene;
  if (parent) {
    // Local values are kept, so a new child starts at its parent's origin. It also takes the
    // parent's scene, which may differ from the current one.
    o->transform.SetParent(parent);
    o->scene = parent->gameObject()->scene;
  }
  return o;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform; t; t = t->parent())
    if (!t->gameObject()->active_) return false;
  return true;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // Set before waking, since RunAwake and the callbacks reach the object through it.
  c->gameObject_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // On an inactive object the component stays unwoken until ActivationChanged reaches it.
  if (activeInHierarchy()) {
    World::Get().RunAwake(raw);
  }
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  // Compared before and after the flag changes, because under an inactive parent the flag alone
  // alters nothing in the hierarchy and no callback should run.
  bool wasActive = activeInHierarchy();
  active_ = active;
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) ActivationChanged(nowActive);
}

void GameObject::ActivationChanged(bool nowActive) {
  // Copy: a callback may add components.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (auto* c : comps) {
    if (c->destroyed_) continue;
    if (nowActive) {
      // The first activation goes through RunAwake, which calls OnEnable itself; later ones call
      // just OnEnable.
      if (!c->awoken_) World::Get().RunAwake(c);
      else if (c->enabled) c->OnEnable();
    } else if (c->awoken_ && c->enabled) {
      c->OnDisable();
    }
  }
  // Copied because callbacks may reparent children. A child switched off itself is skipped with
  // its subtree, as its state in the hierarchy has not changed.
  auto children = transform.children();
  for (auto* child : children)
    if (child->gameObject()->active_) child->gameObject()->ActivationChanged(nowActive);
}

// ---- Free functions ----------------------------------------------------------------------------

void Destroy(GameObject* object) {
  if (!object || object->destroyQueued_) return;
  // Marked before the children, so lookups skip the object at once although its memory stays until
  // FlushDestroyed.
  object->destroyQueued_ = true;
  for (auto* child : object->transform.children()) Destroy(child->gameObject());
  World::Get().destroyPending_ = true;
}

void Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->destroyed_ = true;
  World::Get().destroyPending_ = true;
}

void Destroy(GameObject* object, float seconds) {
  if (!object) return;
  if (seconds <= 0) return Destroy(object);
  // Stored as a weak handle, since the object may be destroyed before its time comes.
  World::Get().timedDestroys_.push_back({object, static_cast<float>(Time::time) + seconds});
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Only whole trees survive: mark the root.
  Transform* root = &object->transform;
  while (root->parent()) root = root->parent();
  root->gameObject()->dontDestroyOnLoad = true;
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  auto& world = World::Get();
  std::vector<std::pair<GameObject*, GameObject*>> map;
  // Holds back Awake until the references are remapped; otherwise it could run with handles still
  // pointing into the template.
  world.BeginBatch();
  GameObject* copy = World::CopyTree(original, parent, map);
  auto lookup = [&map](GameObject* o) -> GameObject* {
    for (auto& [from, to] : map)
      if (from == o) return to;
    return o;  // outside the template: keep pointing at the same object
  };
  for (auto& [from, to] : map)
    for (auto& c : to->components_) c->RemapReferences(lookup);
  world.EndBatch();
  return copy;
}

GameObject* Instantiate(GameObject* original, Vec3 position, Transform* parent) {
  GameObject* copy = Instantiate(original, parent);
  // Applied after the batch ends, so unless an outer batch is open, Awake has already run with the
  // template's local position.
  if (copy) copy->transform.SetPosition(position);
  return copy;
}

// ---- World -------------------------------------------------------------------------------------

World& World::Get() {
  static World world;
  return world;
}

GameObject* World::CopyTree(GameObject* src, Transform* parent, std::vector<std::pair<GameObject*, GameObject*>>& map) {
  GameObject* dst = GameObject::Create(src->name, parent);
  dst->tag = src->tag;
  dst->active_ = src->active_;
  dst->transform.localPosition = src->transform.localPosition;
  dst->transform.localRotation = src->transform.localRotation;
  dst->transform.localScale = src->transform.localScale;
  // Records source and copy together, so Instantiate can translate references between any two
  // objects of the tree.
  map.push_back({src, dst});
  for (auto& c : src->components_) {
    if (c->destroyed_) continue;
    auto copy = c->Clone();
    if (!copy) {
      // typeid on a reference to a polymorphic type names the real component class, not the base.
      const Component& uncopied = *c;
      LogWarning("Instantiate: a component of '" + src->name + "' (" + typeid(uncopied).name() + ") cannot be copied");
      continue;
    }
    copy->gameObject_ = dst;
    copy->awoken_ = copy->started_ = copy->destroyed_ = false;
    Component* raw = copy.get();
    dst->components_.push_back(std::move(copy));
    // Queued directly instead of through Attach, so this relies on the caller having opened a
    // batch.
    World::Get().pendingAwake_.push_back(raw);
  }
  for (auto* child : src->transform.children())
    if (!child->gameObject()->IsDestroyed()) CopyTree(child->gameObject(), &dst->transform, map);
  return dst;
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  // Batches nest, and only the outermost end wakes components.
  if (--batchDepth_ > 0) return;
  // Awake in creation order, only for what is active; the rest wakes on activation.
  auto pending = std::move(pendingAwake_);
  // A moved-from vector has no guaranteed contents. It must be empty here because an Awake below
  // may open a batch of its own and fill it again.
  pendingAwake_.clear();
  for (auto* c : pending) {
    // The awoken check matters because a component can be queued more than once. Inactive ones are
    // dropped from the queue and wait for ActivationChanged.
    if (c->destroyed_ || c->awoken_ || !c->gameObject_->activeInHierarchy()) continue;
    RunAwake(c);
  }
}

void World::RunAwake(Component* c) {
  if (batchDepth_ > 0) {
    pendingAwake_.push_back(c);
    return;
  }
  if (c->awoken_) return;
  // Set before the call, so that an activation caused by Awake does not run Awake again.
  c->awoken_ = true;
  c->Awake();
  // Checked after Awake, which may itself disable or destroy the component or deactivate the
  // object.
  if (c->enabled && !c->destroyed_ && c->gameObject_->activeInHierarchy()) c->OnEnable();
}

GameObject* World::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyQueued_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (!o->destroyQueued_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyQueued_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

void World::UpdateComponents() {
  // Indexes, not iterators: behaviour may create objects and components while we walk.
  const size_t count = objects_.size();
  for (size_t i = 0; i < count && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (!c->awoken_ || !c->isActiveAndEnabled() || o->destroyQueued_) continue;
      if (!c->started_) {
        c->started_ = true;
        c->Start();
        if (!c->isActiveAndEnabled()) continue;
      }
      c->Update();
    }
  }
  // A separate walk, so LateUpdate sees the results of the whole Update pass.
  for (size_t i = 0; i < count && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->started_ && c->isActiveAndEnabled() && !o->destroyQueued_) c->LateUpdate();
    }
  }
}

void World::FixedUpdateComponents() {
  const size_t count = objects_.size();
  for (size_t i = 0; i < count && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      // Physics steps skip a component until UpdateComponents has called its Start.
      if (c->started_ && c->isActiveAndEnabled() && !o->destroyQueued_) c->FixedUpdate();
    }
  }
}

void World::FlushDestroyed() {
  if (!timedDestroys_.empty()) {
    std::vector<TimedDestroy> keep;
    for (auto& t : timedDestroys_) {
      if (!t.object) continue;
      // The small tolerance absorbs rounding: a deadline of 5 counts as reached at 4.9999995.
      if (Time::time + 1e-6 >= t.at) Destroy(t.object.get());
      else keep.push_back(t);
    }
    timedDestroys_ = std::move(keep);
  }
  // OnDestroy may destroy more; a few passes settle it.
  for (int pass = 0; destroyPending_ && pass < 16; ++pass) {
    // Cleared before the callbacks, so a Destroy made inside one sets it again and asks for
    // another pass. After 16 passes a flag still set is left for the next flush.
    destroyPending_ = false;
    // A child created under a doomed parent after the Destroy call goes with it.
    for (auto& o : objects_)
      if (!o->destroyQueued_ && o->transform.parent() && o->transform.parent()->gameObject()->destroyQueued_)
        o->destroyQueued_ = true;
    std::vector<GameObject*> doomed;
    for (auto& o : objects_) {
      if (o->destroyQueued_) {
        doomed.push_back(o.get());
        continue;
      }
      // Components destroyed on their own.
      for (size_t k = 0; k < o->components_.size(); ++k) {
        Component* c = o->components_[k].get();
        if (!c->destroyed_) continue;
        if (c->awoken_) {
          // OnDisable goes just to components that are enabled and active, and OnDestroy just to
          // those that were awoken.
          if (c->enabled && o->activeInHierarchy()) c->OnDisable();
          c->OnDestroy();
        }
      }
      std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    }
    for (auto* o : doomed) {
      for (size_t k = 0; k < o->components_.size(); ++k) {
        Component* c = o->components_[k].get();
        bool wasLive = !c->destroyed_;
        c->destroyed_ = true;
        if (wasLive && c->awoken_) c->OnDestroy();
      }
    }
    for (auto* o : doomed) {
      // Unlinks from surviving parents while all pointers are still valid; a doomed parent's list
      // goes away with it.
      if (o->transform.parent_ && !o->transform.parent_->gameObject()->destroyQueued_) {
        auto& sib = o->transform.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o->transform), sib.end());
      }
    }
    // Frees the objects and their components, and from here weak handles to them read as empty.
    std::erase_if(objects_, [](auto& o) { return o->destroyQueued_; });
  }
}

void World::DestroySceneObjects() {
  for (auto& o : objects_) {
    const Transform* root = &o->transform;
    while (root->parent()) root = root->parent();
    // The root alone decides for its whole tree, matching where DontDestroyOnLoad puts the mark.
    if (!root->gameObject()->dontDestroyOnLoad) Destroy(o.get());
  }
  FlushDestroyed();
}

void World::Clear() {
  for (auto& o : objects_) Destroy(o.get());
  timedDestroys_.clear();
  FlushDestroyed();
  // Drops objects that OnDestroy callbacks created during the flush.
  objects_.clear();
  pendingAwake_.clear();
  batchDepth_ = 0;
}

}  // namespace engine
