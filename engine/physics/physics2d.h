// 2D physics on Box2D: one world, rigid bodies and colliders as components, contact callbacks.
//
// The frame loop calls Physics2D::Step(Time::fixedDeltaTime) once per fixed step, after
// World::FixedUpdateComponents(). A step first brings Box2D in line with the scene (bodies and
// fixtures made lazily for components that have woken up, settings copied, bodies whose
// transform was moved by code teleported there), then simulates, then writes the moving bodies'
// poses back into their transforms, and last delivers the contacts that began or ended to the
// components implementing CollisionListener. Nothing of the scene is touched from inside Box2D's
// own callbacks, so listeners may create, move and destroy freely.
//
// Units are world units (metres to Box2D), seconds, and degrees for angles (as Transform).
// A collider without a Rigidbody2D on its object is static. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

namespace physics_detail {
struct BodyState;
struct ColliderState;
/// Run-time state that a copy (Instantiate) must not share: copies start empty.
struct FreshBody {
  std::unique_ptr<BodyState> p;
  FreshBody();
  FreshBody(const FreshBody&);
  FreshBody& operator=(const FreshBody&) { return *this; }
  ~FreshBody();
  BodyState* operator->() const { return p.get(); }
  BodyState& operator*() const { return *p; }
};
struct FreshCollider {
  std::unique_ptr<ColliderState> p;
  FreshCollider();
  FreshCollider(const FreshCollider&);
  FreshCollider& operator=(const FreshCollider&) { return *this; }
  ~FreshCollider();
  ColliderState* operator->() const { return p.get(); }
  ColliderState& operator*() const { return *p; }
};
}  // namespace physics_detail

struct ContactPoint2D {
  Vec2 point;   ///< world position of the contact
  Vec2 normal;  ///< unit normal pointing from the other collider toward ours
};

/// What a listener learns about a contact. Seen from the receiving side: `collider` is the other
/// one, `otherCollider` ours (the same naming as the usual 2D engines).
struct Collision2D {
  GameObject* gameObject = nullptr;       ///< the other object (null if it is already gone)
  Collider2D* collider = nullptr;         ///< the other collider (null if it is already gone)
  Collider2D* otherCollider = nullptr;    ///< our collider
  Rigidbody2D* rigidbody = nullptr;       ///< the other body; null for a static collider
  Rigidbody2D* otherRigidbody = nullptr;  ///< our body; null for a static collider
  int contactCount = 0;                   ///< 0 on exit, 1 or 2 on enter
  ContactPoint2D contacts[2];
  /// Our velocity minus the other's, at the first contact point, as it was when the contact
  /// began (before the solver stopped the bodies). A box falling onto a floor reads y < 0.
  Vec2 relativeVelocity;
  /// Our body's own linear velocity at that moment ((0, 0) for a static collider).
  Vec2 velocity;

  Vec2 point() const { return contactCount ? contacts[0].point : Vec2{}; }
  Vec2 normal() const { return contactCount ? contacts[0].normal : Vec2{}; }
};

/// Derive a component from this as well to hear about contacts of colliders on its object.
/// Calls come after the physics step, on the main thread, also to disabled components (as long
/// as the object is alive), once per contact that began or ended during the step.
class CollisionListener {
 public:
  virtual ~CollisionListener() = default;
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  /// `other` is the other collider; either of the two may be the trigger.
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

class Physics2D {
 public:
  /// World gravity in units/s²; read at every step.
  static inline Vec2 gravity{0.f, -9.81f};
  /// Solver iterations per step (Box2D's recommended values).
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;

  /// One simulation step of `dt` seconds (the frame loop passes Time::fixedDeltaTime).
  /// Syncs scene → bodies, simulates, syncs bodies → transforms, then delivers contacts.
  static void Step(float dt);
  /// Throws the world away: every body and fixture is made anew at the next step, no contacts
  /// survive. Pending contact reports are dropped (test tear-down, scene reset).
  static void Reset();
  /// Bodies in the Box2D world now (tests, debugging).
  static int BodyCount();
  /// Contacts touching now (tests, debugging).
  static int ContactCount();
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    ///< newtons (N·m for torque), spread over the next step
  Impulse,  ///< an instant change of momentum
};

/// A physics body for its object. The settings below are read at every step; velocity, forces
/// and torque reach the body at once (or when it is made, if it does not exist yet). Moving the
/// transform from code teleports the body; otherwise the body drives the transform.
class Rigidbody2D : public Component {
 public:
  ENGINE_CLONEABLE(Rigidbody2D)
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1.f;     ///< multiplies Physics2D::gravity for this body
  float mass = 1.f;             ///< kg; the colliders' shapes spread it (their density ratio)
  float linearDrag = 0.f;       ///< Box2D linear damping, 1/s
  float angularDrag = 0.05f;    ///< Box2D angular damping, 1/s
  bool freezeRotation = false;  ///< no spin at all, whatever the torque or contacts
  bool simulated = true;        ///< false takes the body out of the simulation (no contacts)

  /// Linear velocity in units/s.
  Vec2 velocity() const;
  /// Sets the linear velocity; wakes the body.
  void SetVelocity(Vec2 v);
  /// Angular velocity in degrees/s, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Pushes the body's centre of mass; wakes the body. Dynamic bodies only.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  /// Turns the body (N·m, or N·m·s for an impulse); wakes the body. Dynamic bodies only.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  /// The body's pose now (the transform's before the first step).
  Vec2 position() const;
  float rotation() const;
  bool IsAwake() const;
  /// True once the body exists in the world (from the first step after Awake).
  bool HasBody() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsAccess;
  physics_detail::FreshBody state_;
};

/// Shape of an object for contacts. Sizes and offsets are in the object's local space, so they
/// follow its scale (a mirrored object mirrors its colliders). Settings are read at every step;
/// a change rebuilds the shape.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  Vec2 offset{0, 0};          ///< centre of the shape in the object's local space
  bool isTrigger = false;     ///< reports enter/exit but does not push anything
  float friction = 0.4f;      ///< 0 slides, 1 grips (mixed with the other side's)
  float bounciness = 0.f;     ///< restitution, 0 stops dead, 1 bounces back fully
  float density = 1.f;        ///< how the body's mass is spread between its colliders
  uint16_t categoryBits = 1;  ///< what this collider is
  uint16_t maskBits = 0xFFFF; ///< what it collides with

  /// The Rigidbody2D on this object, if any (else the collider is static).
  Rigidbody2D* attachedRigidbody() const;

  void Awake() override;
  void OnDestroy() override;

  /// One convex piece of the collider, in the object's local space (unscaled).
  struct Shape {
    enum Kind { Polygon, Circle, Segment } kind = Polygon;
    std::vector<Vec2> points;  ///< polygon corners, or the segment's two ends
    Vec2 center;               ///< circle centre
    float radius = 0;          ///< circle radius
  };
  virtual void Describe(std::vector<Shape>& out) const = 0;

 private:
  friend struct PhysicsAccess;
  physics_detail::FreshCollider state_;
};

class BoxCollider2D : public Collider2D {
 public:
  ENGINE_CLONEABLE(BoxCollider2D)
  Vec2 size{1, 1};
  void Describe(std::vector<Shape>& out) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  ENGINE_CLONEABLE(CircleCollider2D)
  float radius = 0.5f;
  void Describe(std::vector<Shape>& out) const override;
};

/// A line strip (floors, walls); two-sided. Points are in local space, offset added.
class EdgeCollider2D : public Collider2D {
 public:
  ENGINE_CLONEABLE(EdgeCollider2D)
  std::vector<Vec2> points{{-0.5f, 0.f}, {0.5f, 0.f}};
  void Describe(std::vector<Shape>& out) const override;
};

}  // namespace engine
