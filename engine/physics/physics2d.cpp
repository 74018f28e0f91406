// The one Box2D world and the step: scene → Box2D, simulate, Box2D → scene, contact reports.
#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

namespace physics_detail {

// Pushes asked for while there is no b2Body. Repeated calls add up, so forces (1,0) and (2,0) wait
// as (3,0) until ApplyPending hands them over in one go.
struct PendingPush {
  Vec2 force, impulse;
  float torque = 0, angularImpulse = 0;
};

// Run-time side of a Rigidbody2D. `body` stays null until the first step in which the component is
// simulated and active; Physics2D::Reset and OnDestroy null it again, because the pointer belongs
// to the b2World.
struct BodyState {
  b2Body* body = nullptr;
  bool registered = false;
  // Written by us after the last step (or at creation); a difference means code moved it.
  Vec2 lastPosition;
  float lastRotation = 0;
  // Asked for before the body existed.
  Vec2 pendingVelocity;
  // Degrees per second, like the public setter; ApplyPending converts to radians.
  float pendingAngular = 0;
  bool hasPendingVelocity = false, hasPendingAngular = false;
  PendingPush pending;
  RigidbodyType2D appliedType = RigidbodyType2D::Dynamic;
};

// Run-time side of a Collider2D. Its fixtures sit either on the Rigidbody2D's body or on
// `ownBody`, and `attachedTo` says which. While `attachedTo` is set, that body must still exist,
// since DestroyFixtures calls into it.
struct ColliderState {
  bool registered = false;
  b2Body* ownBody = nullptr;  // a static body of its own when there is no Rigidbody2D
  b2Body* attachedTo = nullptr;
  std::vector<b2Fixture*> fixtures;
  std::vector<float> signature;  // what the fixtures were built from
  Vec2 lastPosition;             // pose of ownBody as we last set it
  float lastRotation = 0;
};

FreshBody::FreshBody() : p(std::make_unique<BodyState>()) {}
// Copying gives the new holder blank state instead of the source's. A shared b2Body pointer would
// be destroyed twice, and a copied `registered` flag would make Awake skip adding the copy to the
// world's list.
FreshBody::FreshBody(const FreshBody&) : p(std::make_unique<BodyState>()) {}
FreshBody::~FreshBody() = default;
FreshCollider::FreshCollider() : p(std::make_unique<ColliderState>()) {}
FreshCollider::FreshCollider(const FreshCollider&) : p(std::make_unique<ColliderState>()) {}
FreshCollider::~FreshCollider() = default;

}  // namespace physics_detail

using physics_detail::BodyState;
using physics_detail::ColliderState;

// Friend of the components: the step reaches their run-time state through here.
struct PhysicsAccess {
  static BodyState& Of(Rigidbody2D* rb) { return *rb->state_; }
  static ColliderState& Of(Collider2D* c) { return *c->state_; }
};

namespace {

// Multiply to go from Box2D's radians to the engine's degrees, divide to go back: 90 / 57.296 =
// 1.571 rad.
constexpr float kRadToDeg = 180.f / 3.14159265358979f;

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// Snapshot of one contact change, taken while Box2D runs and delivered after the step. It holds
// weak handles because a collider or object may be gone by the time listeners are called.
struct ContactEvent {
  bool begin = true;
  bool trigger = false;
  Ref<Collider2D> a, b;
  Ref<GameObject> aObject, bObject;
  int pointCount = 0;
  Vec2 points[2];
  Vec2 normal;  // from A to B
  Vec2 velocityA, velocityB;        // at the first contact point
  Vec2 linearA, linearB;            // bodies' own
};

// The fixture's user data is the Collider2D pointer that Build stored. A body's user data holds a
// Rigidbody2D instead, so the two must not be mixed up.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

class Recorder : public b2ContactListener {
 public:
  std::vector<ContactEvent>* out = nullptr;

  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }

 private:
  // Only copies data out: Box2D is locked during its callbacks, so bodies and fixtures must not be
  // created or destroyed here. Velocities are read now because the solver will have changed them
  // by the time Deliver runs.
  void Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ContactEvent e;
    e.begin = begin;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    e.a = ca;
    e.b = cb;
    e.aObject = ca ? ca->gameObject() : nullptr;
    e.bObject = cb ? cb->gameObject() : nullptr;
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    e.linearA = FromB2(ba->GetLinearVelocity());
    e.linearB = FromB2(bb->GetLinearVelocity());
    // Sensors produce no manifold and an ending contact has no points left, so in both cases
    // `pointCount` stays 0 and the normal stays zero.
    if (begin && !e.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
      for (int i = 0; i < e.pointCount; ++i) e.points[i] = FromB2(wm.points[i]);
      e.normal = FromB2(wm.normal);
    }
    // Without a contact point, both velocities are measured at A's centre of mass, so they still
    // refer to one common spot.
    b2Vec2 at = e.pointCount ? ToB2(e.points[0]) : ba->GetWorldCenter();
    e.velocityA = FromB2(ba->GetLinearVelocityFromWorldPoint(at));
    e.velocityB = FromB2(bb->GetLinearVelocityFromWorldPoint(at));
    out->push_back(std::move(e));
  }
};

struct PhysicsWorld {
  std::unique_ptr<b2World> world;
  Recorder recorder;
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<ContactEvent> events;

  // Creates the world on first use and again after Reset. The recorder writes straight into
  // `events`, so that vector must stay at the same address; Step moves its contents out but never
  // replaces the vector itself.
  b2World& EnsureWorld() {
    if (!world) {
      world = std::make_unique<b2World>(ToB2(Physics2D::gravity));
      recorder.out = &events;
      world->SetContactListener(&recorder);
    }
    return *world;
  }
};

// Never destroyed: components may still unregister from their destructors at exit.
PhysicsWorld& W() {
  static PhysicsWorld* w = new PhysicsWorld;
  return *w;
}

// False for a component not yet attached to an object, or one whose object is queued for
// destruction. It says nothing about `enabled` or the active state; callers check those
// separately.
bool Live(const Component* c) { return c->gameObject() && !c->gameObject()->IsDestroyed(); }

// Removes the fixtures one by one and leaves the body in place. Clearing `attachedTo` and the
// signature makes the next SyncCollider rebuild. Destroying a touching fixture makes Box2D report
// EndContact, so exit events can be recorded outside world.Step too.
void DestroyFixtures(ColliderState& s) {
  if (s.attachedTo)
    for (b2Fixture* f : s.fixtures) s.attachedTo->DestroyFixture(f);
  s.fixtures.clear();
  s.attachedTo = nullptr;
  s.signature.clear();
}

// Fixtures attached to some other body are left alone; only those on `ownBody` are forgotten,
// since DestroyBody frees them and a later DestroyFixture on them would touch freed memory.
void DestroyOwnBody(ColliderState& s) {
  if (s.attachedTo == s.ownBody) {
    s.fixtures.clear();  // they go with the body
    s.attachedTo = nullptr;
    s.signature.clear();
  }
  if (s.ownBody) W().world->DestroyBody(s.ownBody);
  s.ownBody = nullptr;
}

/// Forgets fixtures living on `body` (it is about to go), so their colliders rebuild elsewhere.
void DetachCollidersFrom(b2Body* body) {
  // Must run before DestroyBody, while the fixture list can still be walked. Otherwise each
  // collider would keep pointers to a freed body and DestroyFixtures would use them on the next
  // sync.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    if (Collider2D* c = ColliderOf(f)) {
      auto& s = PhysicsAccess::Of(c);
      if (s.attachedTo == body) {
        s.fixtures.clear();
        s.attachedTo = nullptr;
        s.signature.clear();
      }
    }
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

/// What was asked of the body before it existed; after FitMass, so pushes meet the right mass.
void ApplyPending(Rigidbody2D* rb) {
  auto& s = PhysicsAccess::Of(rb);
  b2Body* b = s.body;
  // Returning here keeps the requests, so they wait until the body is enabled.
  if (!b || !b->IsEnabled()) return;
  // Velocity goes first because impulses add to it: pending velocity (2,0) and impulse (3,0) on
  // mass 1.5 give (4,0). The other way round, the impulse would be overwritten.
  if (s.hasPendingVelocity) b->SetLinearVelocity(ToB2(s.pendingVelocity));
  if (s.hasPendingAngular) b->SetAngularVelocity(s.pendingAngular / kRadToDeg);
  s.hasPendingVelocity = s.hasPendingAngular = false;
  auto& p = s.pending;
  if (rb->bodyType == RigidbodyType2D::Dynamic) {
    if (p.force.x != 0 || p.force.y != 0) b->ApplyForceToCenter(ToB2(p.force), true);
    if (p.impulse.x != 0 || p.impulse.y != 0) b->ApplyLinearImpulseToCenter(ToB2(p.impulse), true);
    if (p.torque != 0) b->ApplyTorque(p.torque, true);
    if (p.angularImpulse != 0) b->ApplyAngularImpulse(p.angularImpulse, true);
  }
  // Cleared even when the type is no longer Dynamic, so old pushes do not fire if the body turns
  // dynamic later.
  p = {};
}

// Brings the b2Body in line with the component and its transform before the step. The body is
// created only once active; after that, going inactive merely disables it, so the same b2Body is
// there when it is switched on again.
void SyncBody(Rigidbody2D* rb) {
  auto& s = PhysicsAccess::Of(rb);
  Transform* t = rb->transform();
  bool active = rb->simulated && Live(rb) && rb->gameObject()->activeInHierarchy();
  if (!s.body) {
    if (!active) return;
    b2BodyDef def;
    def.type = ToB2(rb->bodyType);
    Vec2 p = t->position().xy();
    def.position = ToB2(p);
    def.angle = t->rotation() / kRadToDeg;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    s.body = W().world->CreateBody(&def);
    s.appliedType = rb->bodyType;
    // Recording the pose used for creation keeps the comparison further down from treating a new
    // body as moved.
    s.lastPosition = p;
    s.lastRotation = t->rotation();
  }
  b2Body* b = s.body;
  if (b->IsEnabled() != active) b->SetEnabled(active);
  if (!active) return;
  if (s.appliedType != rb->bodyType) {
    b->SetType(ToB2(rb->bodyType));
    s.appliedType = rb->bodyType;
  }
  b->SetGravityScale(rb->gravityScale);
  b->SetLinearDamping(rb->linearDrag);
  b->SetAngularDamping(rb->angularDrag);
  if (b->IsFixedRotation() != rb->freezeRotation) b->SetFixedRotation(rb->freezeRotation);
  Vec2 p = t->position().xy();
  float r = t->rotation();
  // An exact comparison is enough, because WriteBack stored the very values the transform
  // returned. Any difference means code moved the object, so the body is teleported there and
  // woken; its velocity is kept.
  if (p != s.lastPosition || r != s.lastRotation) {
    b->SetTransform(ToB2(p), r / kRadToDeg);
    b->SetAwake(true);
    s.lastPosition = p;
    s.lastRotation = r;
  }
}

/// Box2D derives mass from density × area; scale it to the body's `mass`, keeping the spread.
/// Redone every step: Box2D resets the mass whenever fixtures, type or fixed rotation change.
void FitMass(Rigidbody2D* rb) {
  auto& s = PhysicsAccess::Of(rb);
  b2Body* b = s.body;
  if (!b || !b->IsEnabled()) return;
  // Starts again from the density-based mass so the scaling below does not build on last step's
  // result. With `mass` at 0 or less, that density-based mass is what stays.
  b->ResetMassData();
  if (b->GetType() != b2_dynamicBody || rb->mass <= 0) return;
  b2MassData md;
  b->GetMassData(&md);
  float target = rb->mass;
  if (b->GetFixtureList() && md.mass > 0) {
    // Box2D gives inertia about the body's origin, so the offset part (mass × distance²) is taken
    // off, the rest scaled, and the offset added back for the new mass. Mass 2, centre (1,0), I
    // 2.83: about the centre 0.83; for target 6 that becomes 2.5, plus 6 gives 8.5.
    float c2 = b2Dot(md.center, md.center);
    float centerI = md.I - md.mass * c2;
    md.I = centerI * (target / md.mass) + target * c2;
  } else {
    // A body without shapes (a falling prop) still turns under torque: treat it as a disc one
    // unit across.
    md.center.SetZero();
    // Inertia of a disc is m·r²/2; with r = 0.5 that is 0.125·m, so mass 4 gives 0.5.
    md.I = target * 0.125f;
  }
  md.mass = target;
  b->SetMassData(&md);
}

// Flattens everything Build depends on into one list, so a plain vector comparison tells whether
// fixtures are out of date. Position and rotation are left out because they belong to the body. A
// new property used in Build must be added here too, or changing it at run time has no effect.
std::vector<float> Signature(Collider2D* c, const std::vector<Collider2D::Shape>& shapes, Vec2 scale) {
  std::vector<float> sig{c->isTrigger ? 1.f : 0.f, c->friction, c->bounciness, c->density,
                         static_cast<float>(c->categoryBits), static_cast<float>(c->maskBits), scale.x, scale.y};
  for (auto& sh : shapes) {
    sig.push_back(static_cast<float>(sh.kind));
    sig.push_back(sh.center.x);
    sig.push_back(sh.center.y);
    sig.push_back(sh.radius);
    for (auto p : sh.points) {
      sig.push_back(p.x);
      sig.push_back(p.y);
    }
  }
  return sig;
}

// Adds one fixture per usable shape and skips those too small or malformed. Scale is baked into
// the vertices because Box2D bodies have none. The caller must have removed the old fixtures
// first, as new ones are appended.
void Build(Collider2D* c, ColliderState& s, b2Body* body, const std::vector<Collider2D::Shape>& shapes, Vec2 scale) {
  b2FixtureDef def;
  def.friction = c->friction;
  def.restitution = c->bounciness;
  def.density = c->density;
  def.isSensor = c->isTrigger;
  def.filter.categoryBits = c->categoryBits;
  def.filter.maskBits = c->maskBits;
  def.userData.pointer = reinterpret_cast<uintptr_t>(c);
  auto scaled = [scale](Vec2 p) { return b2Vec2(p.x * scale.x, p.y * scale.y); };
  // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 under scale (2,-3)
  // becomes 1.5. The absolute value keeps mirrored objects from getting a negative radius.
  float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  for (auto& sh : shapes) {
    b2Fixture* f = nullptr;
    if (sh.kind == Collider2D::Shape::Circle) {
      if (sh.radius * radiusScale <= b2_linearSlop) continue;
      b2CircleShape circle;
      circle.m_p = scaled(sh.center);
      circle.m_radius = sh.radius * radiusScale;
      def.shape = &circle;
      f = body->CreateFixture(&def);
    } else if (sh.kind == Collider2D::Shape::Polygon) {
      std::vector<b2Vec2> pts;
      for (auto p : sh.points) pts.push_back(scaled(p));
      if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) continue;
      // Box2D turns a degenerate outline (a zero-sized box) into a unit box; we give it no shape.
      float area = 0;
      // The cross products sum to twice the signed area, hence the half in the test. The sign
      // depends on winding, which a mirrored scale flips, so only the size is compared.
      for (size_t i = 0; i < pts.size(); ++i) area += b2Cross(pts[i], pts[(i + 1) % pts.size()]);
      if (std::fabs(area) * 0.5f <= b2_linearSlop * b2_linearSlop) continue;
      // Box2D merges vertices that lie almost on top of each other, which could leave too few for
      // a polygon. An outline with any such pair is skipped whole.
      bool welded = false;
      for (size_t i = 0; i < pts.size(); ++i)
        for (size_t k = i + 1; k < pts.size(); ++k)
          if (b2DistanceSquared(pts[i], pts[k]) <= b2_linearSlop * b2_linearSlop) welded = true;
      if (welded) continue;
      b2PolygonShape poly;
      poly.Set(pts.data(), static_cast<int32>(pts.size()));
      def.shape = &poly;
      f = body->CreateFixture(&def);
    } else {
      if (sh.points.size() != 2) continue;
      b2Vec2 a = scaled(sh.points[0]), b = scaled(sh.points[1]);
      if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) continue;
      b2EdgeShape edge;
      edge.SetTwoSided(a, b);
      def.shape = &edge;
      f = body->CreateFixture(&def);
    }
    if (f) s.fixtures.push_back(f);
  }
  s.attachedTo = body;
}

// Decides which body carries the collider, then rebuilds fixtures only if that body or the
// signature changed. Relies on SyncBody having run for all rigidbodies first, since it looks at
// whether their body exists and is enabled.
void SyncCollider(Collider2D* c) {
  auto& s = PhysicsAccess::Of(c);
  bool active = Live(c) && c->isActiveAndEnabled();
  if (!active) {
    DestroyFixtures(s);
    if (s.ownBody) DestroyOwnBody(s);
    return;
  }
  Rigidbody2D* rb = c->attachedRigidbody();
  b2Body* target = nullptr;
  Transform* t = c->transform();
  if (rb && PhysicsAccess::Of(rb).body && PhysicsAccess::Of(rb).body->IsEnabled()) {
    target = PhysicsAccess::Of(rb).body;
    // A Rigidbody2D has taken over, so the collider's private static body goes; `target` no longer
    // matches `attachedTo`, which forces the rebuild below.
    if (s.ownBody) DestroyOwnBody(s);
  } else if (rb) {
    // The body is switched off (not simulated): so is the collider.
    DestroyFixtures(s);
    if (s.ownBody) DestroyOwnBody(s);
    return;
  } else {
    Vec2 p = t->position().xy();
    float r = t->rotation();
    if (!s.ownBody) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = ToB2(p);
      def.angle = r / kRadToDeg;
      s.ownBody = W().world->CreateBody(&def);
      s.lastPosition = p;
      s.lastRotation = r;
    } else if (p != s.lastPosition || r != s.lastRotation) {
      s.ownBody->SetTransform(ToB2(p), r / kRadToDeg);
      s.lastPosition = p;
      s.lastRotation = r;
    }
    target = s.ownBody;
  }
  std::vector<Collider2D::Shape> shapes;
  c->Describe(shapes);
  Vec2 scale = t->lossyScale();
  auto sig = Signature(c, shapes, scale);
  // A collider whose shapes were all skipped has no fixtures, so it passes this test and tries
  // Build again each step.
  if (s.attachedTo == target && sig == s.signature && !s.fixtures.empty()) return;
  DestroyFixtures(s);
  Build(c, s, target, shapes, scale);
  s.signature = std::move(sig);
}

void WriteBack(Rigidbody2D* rb) {
  auto& s = PhysicsAccess::Of(rb);
  if (!s.body || !s.body->IsEnabled() || !Live(rb)) return;
  Transform* t = rb->transform();
  if (s.body->GetType() != b2_staticBody) {
    Vec2 p = FromB2(s.body->GetPosition());
    // Box2D knows no depth, so the object's own z is put back unchanged.
    float z = t->position().z;
    t->SetPosition({p.x, p.y, z});
    t->SetRotation(s.body->GetAngle() * kRadToDeg);
  }
  // Read back from the transform rather than taken from the body: passing through parents can
  // round the values, and the next SyncBody would mistake that for a move, teleporting and waking
  // the body every step.
  s.lastPosition = t->position().xy();
  s.lastRotation = t->rotation();
}

// Called twice per event, once for each side, with own and other swapped. Nothing is sent if this
// side's object or collider is gone; if only the other side is gone, the call still happens with a
// null collider.
void Deliver(const ContactEvent& e, bool sideA) {
  const Ref<Collider2D>& own = sideA ? e.a : e.b;
  const Ref<Collider2D>& other = sideA ? e.b : e.a;
  GameObject* object = (sideA ? e.aObject : e.bObject).get();
  if (!object || object->IsDestroyed() || !own) return;
  // Collected before any call, because a listener may add components and so invalidate a walk over
  // components(). The `enabled` flag is not consulted, so disabled listeners are called as well.
  std::vector<CollisionListener*> listeners;
  for (auto& comp : object->components())
    if (auto* l = dynamic_cast<CollisionListener*>(comp.get())) listeners.push_back(l);
  if (listeners.empty()) return;
  // A listener may destroy components: take handles, check before each call.
  std::vector<Ref<Component>> alive;
  for (auto* l : listeners) alive.emplace_back(dynamic_cast<Component*>(l));
  if (e.trigger) {
    for (size_t i = 0; i < listeners.size(); ++i) {
      if (!alive[i] || object->IsDestroyed()) continue;
      if (e.begin) listeners[i]->OnTriggerEnter2D(other.get());
      else listeners[i]->OnTriggerExit2D(other.get());
    }
    return;
  }
  Collision2D c;
  c.collider = other.get();
  c.otherCollider = own.get();
  c.gameObject = (sideA ? e.bObject : e.aObject).get();
  c.rigidbody = c.collider ? c.collider->attachedRigidbody() : nullptr;
  c.otherRigidbody = own->attachedRigidbody();
  c.contactCount = e.pointCount;
  // The stored normal runs from A to B, so A needs it reversed. A ball (A) landing on ground (B)
  // has normal (0,-1): the ball is told (0,1), the ground (0,-1).
  Vec2 n = sideA ? e.normal * -1.f : e.normal;  // toward us
  for (int i = 0; i < e.pointCount; ++i) c.contacts[i] = {e.points[i], n};
  Vec2 mine = sideA ? e.velocityA : e.velocityB;
  Vec2 theirs = sideA ? e.velocityB : e.velocityA;
  // Own velocity minus the other's: a ball falling at (0,-5) onto still ground sees (0,-5), while
  // the ground sees (0,5).
  c.relativeVelocity = mine - theirs;
  c.velocity = sideA ? e.linearA : e.linearB;
  for (size_t i = 0; i < listeners.size(); ++i) {
    if (!alive[i] || object->IsDestroyed()) continue;
    if (e.begin) listeners[i]->OnCollisionEnter2D(c);
    else listeners[i]->OnCollisionExit2D(c);
  }
}

}  // namespace

// ---- Physics2D ---------------------------------------------------------------------------------

void Physics2D::Step(float dt) {
  // A zero or negative time step does nothing at all: no sync, no simulation, and recorded events
  // stay queued for the next real step.
  if (dt <= 0) return;
  auto& w = W();
  b2World& world = w.EnsureWorld();
  world.SetGravity(ToB2(gravity));
  // Copies: a collider may vanish from the lists only through OnDestroy, which the step never
  // runs, but keep the walk independent of the registry anyway.
  auto bodies = w.bodies;
  auto colliders = w.colliders;
  // The order matters: bodies must exist before colliders attach to them, fixtures before FitMass
  // can scale their mass, and the right mass before ApplyPending turns impulses into velocity.
  for (auto* rb : bodies) SyncBody(rb);
  for (auto* c : colliders) SyncCollider(c);
  for (auto* rb : bodies) {
    FitMass(rb);
    ApplyPending(rb);
  }
  world.Step(dt, velocityIterations, positionIterations);
  for (auto* rb : bodies) WriteBack(rb);
  // Takes the batch out before calling listeners, since they may destroy components and so record
  // new events. Those land in `w.events` and are delivered by the next step, instead of growing
  // the vector being walked.
  auto events = std::move(w.events);
  w.events.clear();
  for (auto& e : events) {
    Deliver(e, true);
    Deliver(e, false);
  }
}

void Physics2D::Reset() {
  auto& w = W();
  // Freeing the world frees its bodies and fixtures, so every pointer to them is dropped first.
  // Components stay registered, and the next Step creates a new world and rebuilds active ones
  // from their transforms.
  for (auto* rb : w.bodies) {
    auto& s = PhysicsAccess::Of(rb);
    s.body = nullptr;
  }
  for (auto* c : w.colliders) {
    auto& s = PhysicsAccess::Of(c);
    s.ownBody = s.attachedTo = nullptr;
    s.fixtures.clear();
    s.signature.clear();
  }
  if (w.world) w.world->SetContactListener(nullptr);
  w.world.reset();
  w.events.clear();
}

// Includes disabled bodies and the static ones made for colliders without a Rigidbody2D.
int Physics2D::BodyCount() { return W().world ? W().world->GetBodyCount() : 0; }

int Physics2D::ContactCount() {
  if (!W().world) return 0;
  int n = 0;
  // Box2D also lists pairs whose bounding boxes merely overlap, so only touching ones count.
  // Sensor contacts are included.
  for (b2Contact* c = W().world->GetContactList(); c; c = c->GetNext())
    if (c->IsTouching()) ++n;
  return n;
}

// ---- Rigidbody2D -------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
  // Covers a component deleted without OnDestroy having run. After a normal OnDestroy the flag is
  // already false and nothing happens twice.
  if (state_->registered) OnDestroy();
}

void Rigidbody2D::Awake() {
  if (state_->registered) return;
  state_->registered = true;
  W().bodies.push_back(this);
}

void Rigidbody2D::OnDestroy() {
  auto& s = *state_;
  if (!s.registered) return;
  s.registered = false;
  std::erase(W().bodies, this);
  if (s.body) {
    // Colliders let go before the body is freed. Those still active get a static body of their own
    // in the next step, once attachedRigidbody() no longer finds this component.
    DetachCollidersFrom(s.body);
    W().world->DestroyBody(s.body);
    s.body = nullptr;
  }
}

Vec2 Rigidbody2D::velocity() const {
  // Before the body exists, the requested velocity is returned, so a value just set can be read
  // back at once.
  if (state_->body) return FromB2(state_->body->GetLinearVelocity());
  return state_->pendingVelocity;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (bodyType == RigidbodyType2D::Static) return;
  if (auto* b = state_->body) {
    b->SetLinearVelocity(ToB2(v));
    // Setting zero does not wake a sleeping body, so code that zeroes velocity every frame lets it
    // rest.
    if (v.x != 0 || v.y != 0) b->SetAwake(true);
  } else {
    state_->pendingVelocity = v;
    state_->hasPendingVelocity = true;
  }
}

float Rigidbody2D::angularVelocity() const {
  if (state_->body) return state_->body->GetAngularVelocity() * kRadToDeg;
  return state_->pendingAngular;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (bodyType == RigidbodyType2D::Static) return;
  if (auto* b = state_->body) {
    b->SetAngularVelocity(degreesPerSecond / kRadToDeg);
    if (degreesPerSecond != 0) b->SetAwake(true);
  } else {
    state_->pendingAngular = degreesPerSecond;
    state_->hasPendingAngular = true;
  }
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (auto* b = state_->body) {
    // A force acts over the coming step, so its effect depends on dt; an impulse changes velocity
    // at once by impulse / mass.
    if (mode == ForceMode2D::Force) b->ApplyForceToCenter(ToB2(force), true);
    else b->ApplyLinearImpulseToCenter(ToB2(force), true);
  } else if (mode == ForceMode2D::Force) {
    state_->pending.force += force;
  } else {
    state_->pending.impulse += force;
  }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (auto* b = state_->body) {
    if (mode == ForceMode2D::Force) b->ApplyTorque(torque, true);
    else b->ApplyAngularImpulse(torque, true);
  } else if (mode == ForceMode2D::Force) {
    state_->pending.torque += torque;
  } else {
    state_->pending.angularImpulse += torque;
  }
}

Vec2 Rigidbody2D::position() const {
  // The body's pose as of the last step. If code has moved the transform since, that shows here
  // only after the next step has copied it in.
  if (state_->body) return FromB2(state_->body->GetPosition());
  return transform() ? transform()->position().xy() : Vec2{};
}

float Rigidbody2D::rotation() const {
  if (state_->body) return state_->body->GetAngle() * kRadToDeg;
  return transform() ? transform()->rotation() : 0.f;
}

bool Rigidbody2D::IsAwake() const { return state_->body && state_->body->IsAwake(); }
bool Rigidbody2D::HasBody() const { return state_->body != nullptr; }

// ---- Colliders ---------------------------------------------------------------------------------

Collider2D::~Collider2D() {
  if (state_->registered) OnDestroy();
}

void Collider2D::Awake() {
  if (state_->registered) return;
  state_->registered = true;
  W().colliders.push_back(this);
}

void Collider2D::OnDestroy() {
  auto& s = *state_;
  if (!s.registered) return;
  s.registered = false;
  std::erase(W().colliders, this);
  // After Reset there is no world and the pointers are already cleared, so nothing is left to
  // free.
  if (!W().world) return;
  DestroyFixtures(s);
  if (s.ownBody) DestroyOwnBody(s);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // Looks only on the collider's own object, not on its parents; a collider on a child object
  // therefore does not join the parent's body.
  return gameObject() ? gameObject()->GetComponent<Rigidbody2D>() : nullptr;
}

void BoxCollider2D::Describe(std::vector<Shape>& out) const {
  Vec2 h = size * 0.5f;
  Shape s;
  s.kind = Shape::Polygon;
  // Corners run counter-clockwise from the lower left, before scaling. Size (2,1) with offset
  // (0.5,0) gives (-0.5,-0.5), (1.5,-0.5), (1.5,0.5), (-0.5,0.5).
  s.points = {offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y}, offset + Vec2{-h.x, h.y}};
  out.push_back(std::move(s));
}

void CircleCollider2D::Describe(std::vector<Shape>& out) const {
  Shape s;
  s.kind = Shape::Circle;
  s.center = offset;
  s.radius = radius;
  out.push_back(std::move(s));
}

void EdgeCollider2D::Describe(std::vector<Shape>& out) const {
  // Neighbouring points form separate segments: 4 points give 3, and the line is not closed.
  // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would cause on an empty list.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Shape s;
    s.kind = Shape::Segment;
    s.points = {points[i] + offset, points[i + 1] + offset};
    out.push_back(std::move(s));
  }
}

}  // namespace engine
