#include <cmath>

#include "fixture.h"

using namespace engine;

namespace {

struct ContactLog : Component, CollisionListener {
  ENGINE_CLONEABLE(ContactLog)
  std::vector<Collision2D> enters, exits;
  std::vector<Collider2D*> triggerEnters, triggerExits;
  void OnCollisionEnter2D(const Collision2D& c) override { enters.push_back(c); }
  void OnCollisionExit2D(const Collision2D& c) override { exits.push_back(c); }
  void OnTriggerEnter2D(Collider2D* other) override { triggerEnters.push_back(other); }
  void OnTriggerExit2D(Collider2D* other) override { triggerExits.push_back(other); }
};

GameObject* Floor() {
  auto* floor = GameObject::Create("Floor");
  floor->AddComponent<BoxCollider2D>()->size = {20, 1};  // top at y = 0.5
  return floor;
}

GameObject* Box(const std::string& name, Vec2 at) {
  auto* box = GameObject::Create(name);
  box->transform.localPosition = {at.x, at.y, 3};
  box->AddComponent<Rigidbody2D>();
  box->AddComponent<BoxCollider2D>();
  return box;
}

using PhysicsTest = SystemsTest;

}  // namespace

TEST_F(PhysicsTest, FallingBoxLandsOnFloorAndBothSidesHearTheImpact) {
  auto* floor = Floor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  auto* box = Box("Box", {0, 4.5f});
  auto* log = box->AddComponent<ContactLog>();

  Steps(150);  // 3 s: falls 3.5 units in under a second, then rests

  ASSERT_EQ(log->enters.size(), 1u);
  const Collision2D& c = log->enters[0];
  EXPECT_EQ(c.gameObject, floor);
  EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider2D>());
  EXPECT_EQ(c.otherCollider, box->GetComponent<BoxCollider2D>());
  EXPECT_EQ(c.rigidbody, nullptr);  // the floor is static
  EXPECT_EQ(c.otherRigidbody, box->GetComponent<Rigidbody2D>());
  // Free fall over 3.5 units: about sqrt(2 g h) = 8.3 units/s downward when it touches.
  EXPECT_LT(c.relativeVelocity.y, -7.f);
  EXPECT_GT(c.relativeVelocity.y, -9.5f);
  EXPECT_NEAR(c.velocity.y, c.relativeVelocity.y, 1e-4);
  ASSERT_GE(c.contactCount, 1);
  EXPECT_NEAR(c.point().y, 0.5f, 0.1f);
  EXPECT_NEAR(c.normal().y, 1.f, 1e-3);  // from the floor toward the box

  ASSERT_EQ(floorLog->enters.size(), 1u);
  EXPECT_EQ(floorLog->enters[0].gameObject, box);
  EXPECT_GT(floorLog->enters[0].relativeVelocity.y, 7.f);
  EXPECT_NEAR(floorLog->enters[0].normal().y, -1.f, 1e-3);

  // Resting on the floor, the transform carries the body's pose and keeps its depth.
  EXPECT_NEAR(box->transform.localPosition.y, 1.0f, 0.02f);
  EXPECT_NEAR(box->transform.localPosition.x, 0.f, 1e-3);
  EXPECT_FLOAT_EQ(box->transform.localPosition.z, 3.f);
  EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->velocity().y, 0.f, 0.05f);
  EXPECT_TRUE(log->exits.empty());
}

TEST_F(PhysicsTest, VelocityTorqueAndForcesMoveBodies) {
  Physics2D::gravity = {0, 0};
  auto* slider = Box("Slider", {0, 0});
  auto* rb = slider->GetComponent<Rigidbody2D>();
  rb->SetVelocity({2, 0});  // before the body exists: applied when it is made
  EXPECT_EQ(rb->velocity().x, 2.f);
  Steps(50);
  EXPECT_NEAR(slider->transform.localPosition.x, 2.f, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 2.f, 1e-4);

  // An impulse of 3 N·s on 1.5 kg adds 2 units/s, whatever the shape's area.
  rb->mass = 1.5f;
  Steps(1);
  rb->AddForce({0, 3}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().y, 2.f, 1e-4);

  // Torque spins a box, and a prop without any collider (a thrown hand), counter-clockwise.
  auto* spinner = Box("Spinner", {10, 0});
  auto* prop = GameObject::Create("Prop");
  prop->transform.localPosition = {-10, 0, 0};
  auto* propBody = prop->AddComponent<Rigidbody2D>();
  Steps(1);
  spinner->GetComponent<Rigidbody2D>()->AddTorque(10);
  propBody->AddTorque(10);
  Steps(10);
  EXPECT_GT(spinner->GetComponent<Rigidbody2D>()->angularVelocity(), 10.f);
  EXPECT_GT(spinner->transform.localRotation, 1.f);
  EXPECT_GT(propBody->angularVelocity(), 10.f);
  EXPECT_GT(prop->transform.localRotation, 1.f);

  // Frozen rotation ignores torque; a static body ignores velocity.
  auto* frozen = Box("Frozen", {20, 0});
  frozen->GetComponent<Rigidbody2D>()->freezeRotation = true;
  auto* wall = Box("Wall", {30, 0});
  wall->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
  Steps(1);
  frozen->GetComponent<Rigidbody2D>()->AddTorque(10);
  wall->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
  Steps(10);
  EXPECT_EQ(frozen->transform.localRotation, 0.f);
  EXPECT_EQ(wall->transform.localPosition.x, 30.f);
}

TEST_F(PhysicsTest, GravityScaleAndKinematicBodies) {
  auto* floating = Box("Floating", {0, 0});
  floating->GetComponent<Rigidbody2D>()->gravityScale = 0;
  auto* kinematic = Box("Kinematic", {5, 0});
  auto* krb = kinematic->GetComponent<Rigidbody2D>();
  krb->bodyType = RigidbodyType2D::Kinematic;
  krb->SetVelocity({0, 1});
  auto* falling = Box("Falling", {10, 0});
  Steps(50);
  EXPECT_EQ(floating->transform.localPosition.y, 0.f);
  EXPECT_NEAR(kinematic->transform.localPosition.y, 1.f, 1e-3);  // no gravity on kinematic bodies
  EXPECT_NEAR(falling->transform.localPosition.y, -0.5f * 9.81f, 0.25f);
}

TEST_F(PhysicsTest, BodyFollowsTransformMovedByCode) {
  Physics2D::gravity = {0, 0};
  auto* box = Box("Box", {0, 0});
  auto* rb = box->GetComponent<Rigidbody2D>();
  Steps(1);
  box->transform.localPosition = {3, 4, 0};
  box->transform.localRotation = 90;
  Steps(1);
  EXPECT_NEAR(rb->position().x, 3.f, 1e-4);
  EXPECT_NEAR(rb->position().y, 4.f, 1e-4);
  EXPECT_NEAR(rb->rotation(), 90.f, 1e-3);
  EXPECT_NEAR(box->transform.localPosition.x, 3.f, 1e-4);

  // A child body placed through its parent: moving the parent teleports the body too.
  auto* parent = GameObject::Create("Parent");
  parent->transform.localPosition = {10, 0, 0};
  auto* child = Box("Child", {1, 0});
  child->transform.SetParent(&parent->transform);
  Steps(1);
  EXPECT_NEAR(child->GetComponent<Rigidbody2D>()->position().x, 11.f, 1e-4);
  parent->transform.localPosition = {20, 0, 0};
  Steps(1);
  EXPECT_NEAR(child->GetComponent<Rigidbody2D>()->position().x, 21.f, 1e-4);
  EXPECT_NEAR(child->transform.localPosition.x, 1.f, 1e-4);

  // A static floor moved by code: the box lands on it where it is now.
  Physics2D::gravity = {0, -9.81f};
  auto* floor = Floor();
  Steps(1);
  floor->transform.localPosition = {0, -5, 0};
  auto* faller = Box("Faller", {0, -2});
  Steps(100);
  EXPECT_NEAR(faller->transform.localPosition.y, -4.f, 0.02f);
}

TEST_F(PhysicsTest, DestroyedObjectsAndComponentsTakeTheirBodiesAndCopiesMakeNewOnes) {
  auto* a = Box("A", {0, 0});
  auto* b = Box("B", {5, 0});
  Floor();
  Steps(1);
  EXPECT_EQ(Physics2D::BodyCount(), 3);

  Destroy(a);
  World::Get().FlushDestroyed();
  EXPECT_EQ(Physics2D::BodyCount(), 2);

  // The Rigidbody2D alone goes: its collider stays as a static shape of its own.
  Destroy(b->GetComponent<Rigidbody2D>());
  World::Get().FlushDestroyed();
  Steps(1);
  EXPECT_EQ(Physics2D::BodyCount(), 2);
  float y = b->transform.localPosition.y;
  Steps(20);
  EXPECT_EQ(b->transform.localPosition.y, y);

  // A copy of a template falls on its own body; the template stays where it was.
  auto* tmpl = Box("Template", {-5, 10});
  tmpl->GetComponent<Rigidbody2D>()->gravityScale = 0;
  tmpl->AddComponent<ContactLog>();
  Steps(1);
  auto* copy = Instantiate(tmpl, Vec3{-8, 10, 0});
  copy->GetComponent<Rigidbody2D>()->gravityScale = 1;
  Steps(25);
  EXPECT_EQ(Physics2D::BodyCount(), 4);
  EXPECT_EQ(tmpl->transform.localPosition.y, 10.f);
  EXPECT_LT(copy->transform.localPosition.y, 9.f);
}

TEST_F(PhysicsTest, TriggersReportEnterAndExitWithoutStopping) {
  auto* zone = GameObject::Create("Zone");
  auto* zoneCollider = zone->AddComponent<BoxCollider2D>();
  zoneCollider->size = {4, 1};
  zoneCollider->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  auto* ball = GameObject::Create("Ball");
  ball->transform.localPosition = {0, 2, 0};
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->radius = 0.25f;
  auto* ballLog = ball->AddComponent<ContactLog>();

  Steps(60);
  EXPECT_LT(ball->transform.localPosition.y, -2.f);  // fell through
  ASSERT_EQ(zoneLog->triggerEnters.size(), 1u);
  EXPECT_EQ(zoneLog->triggerEnters[0], ball->GetComponent<CircleCollider2D>());
  EXPECT_EQ(zoneLog->triggerExits.size(), 1u);
  EXPECT_EQ(ballLog->triggerEnters.size(), 1u);
  EXPECT_EQ(ballLog->triggerEnters[0], zoneCollider);
  EXPECT_TRUE(ballLog->enters.empty());
}

TEST_F(PhysicsTest, EdgeFloorScaledCollidersAndInactiveObjects) {
  auto* ground = GameObject::Create("Ground");
  ground->AddComponent<EdgeCollider2D>()->points = {{-10, 0}, {0, -1}, {10, 0}};
  // A box scaled to 2×2 rests with its centre one unit above the edge.
  auto* big = Box("Big", {5, 3});
  big->transform.localScale = {2, 2, 1};
  big->GetComponent<Rigidbody2D>()->freezeRotation = true;
  big->GetComponent<Rigidbody2D>()->gravityScale = 1;
  auto* sleeper = Box("Sleeper", {-20, 0});
  sleeper->SetActive(false);
  Steps(150);
  // The slope rises 0.1 per unit: the box, kept upright, sits on its lower right corner at x = 6,
  // where the surface is at y = -0.4, so its centre is one unit higher (plus Box2D's skin).
  EXPECT_NEAR(big->transform.localPosition.y, 0.6f, 0.03f);
  EXPECT_NEAR(big->transform.localPosition.x, 5.f, 0.01f);
  EXPECT_EQ(sleeper->transform.localPosition.y, 0.f);  // inactive: not simulated
  sleeper->SetActive(true);
  Steps(10);
  EXPECT_LT(sleeper->transform.localPosition.y, -0.1f);
}
