/*
 * Checks the object model's rules: when lifecycle calls run, when destruction takes effect, what
 * copying a tree does to its references, how transforms combine, and what survives a scene change.
 * Small probe components record or expose what the engine does to them, and the fixture's Frame
 * moves time on, since starts, destruction and scene activation are completed there. The event log
 * and the singleton slot are globals that outlive a test, so a test using them clears them first.
 */
#include <string>
#include <vector>

#include "engine/singleton.h"
#include "fixture.h"

using namespace engine;

namespace {
std::vector<std::string> events;

// Writes each lifecycle call to the shared log with its tag, so a test can compare both the order
// and the component it came from.
struct Probe : Component {
  std::string tag;
  explicit Probe(std::string t = "p") : tag(std::move(t)) {}
  void Awake() override { events.push_back(tag + ":Awake"); }
  void Start() override { events.push_back(tag + ":Start"); }
  void OnDestroy() override { events.push_back(tag + ":OnDestroy"); }
  ENGINE_CLONEABLE(Probe)
};

struct Pointer : Component {
  Ref<GameObject> target;
  ENGINE_CLONEABLE(Pointer)
  void RemapReferences(const std::function<GameObject*(GameObject*)>& map) override {
    // Instantiate passes a map that turns an object of the template into its copy and gives back
    // an object outside it unchanged.
    target = map(target.get());
  }
};

struct OnlyOne : Component {
  static inline OnlyOne* slot = nullptr;
  void Awake() override { TakeSingleton(slot, this); }
  // Releasing empties the slot only if this component still holds it; otherwise a rejected copy
  // would clear the real holder on its way out.
  void OnDestroy() override { ReleaseSingleton(slot, this); }
  ENGINE_CLONEABLE(OnlyOne)
};
}  // namespace

TEST_F(EngineTest, ASingletonKeepsTheFirstThroughScenesAndGivesWayOnlyToAHolderOnItsWayOut) {
  OnlyOne::slot = nullptr;
  // Held through a Ref, which reads as empty once the component is gone, where a raw pointer would
  // dangle.
  Ref<OnlyOne> first = GameObject::Create("first")->AddComponent<OnlyOne>();
  auto* copy = GameObject::Create("copy");
  copy->AddComponent<OnlyOne>();
  EXPECT_EQ(OnlyOne::slot, first.get());
  EXPECT_TRUE(copy->IsDestroyed()) << "a later copy removes itself";
  // Nothing here marks the first object as kept, so its survival shows that taking the slot does
  // that.
  World::Get().DestroySceneObjects();
  Frame();
  ASSERT_TRUE(first) << "the holder is kept through scene loads";
  EXPECT_EQ(OnlyOne::slot, first.get()) << "the copy's end leaves the slot to the holder";

  Destroy(first->gameObject());
  // The first holder is marked but still present, as no frame has passed. The newcomer takes the
  // slot at once, and the old holder's OnDestroy in the next Frame must leave it alone.
  Ref<OnlyOne> next = GameObject::Create("next")->AddComponent<OnlyOne>();
  EXPECT_EQ(OnlyOne::slot, next.get()) << "a holder on its way out gives way";
  Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(OnlyOne::slot, next.get());
  Destroy(next->gameObject());
  Frame();
  EXPECT_EQ(OnlyOne::slot, nullptr);
}

TEST_F(EngineTest, DestroyedObjectReadsAsAbsentOnlyAfterTheFrame) {
  auto* o = GameObject::Create("a");
  auto* child = GameObject::Create("b", &o->transform);
  Ref<GameObject> ref = o, childRef = child;
  Ref<Probe> probe = o->AddComponent<Probe>();
  // Destroy only marks the object; FlushDestroyed inside Frame removes it together with its child
  // and components.
  Destroy(o);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_FALSE(probe);
  EXPECT_EQ(World::Get().Find("a"), nullptr);
}

TEST_F(EngineTest, LifecycleOrderAndFindByTypeNameTag) {
  events.clear();
  auto* o = GameObject::Create("hero");
  o->tag = "Player";
  o->AddComponent<Probe>("x");
  // Awake has already run when AddComponent returns, while Start waits for the first Frame.
  EXPECT_EQ(events, (std::vector<std::string>{"x:Awake"}));
  Frame();
  EXPECT_EQ(events.back(), "x:Start");
  EXPECT_EQ(FindObjectOfType<Probe>()->tag, "x");
  EXPECT_EQ(World::Get().FindWithTag("Player"), o);
  // Searches by type and by name skip inactive objects; passing true to the type search includes
  // them.
  o->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
  EXPECT_NE(FindObjectOfType<Probe>(true), nullptr);
  EXPECT_EQ(World::Get().Find("hero"), nullptr);
}

TEST_F(EngineTest, AwakeWaitsForInactiveObjectsToBeActivated) {
  events.clear();
  auto* o = GameObject::Create("late");
  o->SetActive(false);
  o->AddComponent<Probe>("late");
  EXPECT_TRUE(events.empty());
  // The delayed Awake runs inside this call, without waiting for a frame.
  o->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"late:Awake"}));
}

TEST_F(EngineTest, InstantiateCopiesTreeComponentsAndRemapsInnerReferences) {
  events.clear();
  auto* tpl = GameObject::Create("Template");
  auto* inner = GameObject::Create("Inner", &tpl->transform);
  auto* outside = GameObject::Create("Outside");
  inner->transform.localPosition = {1, 2, 0};
  tpl->AddComponent<Probe>("t");
  auto* ptr = tpl->AddComponent<Pointer>();
  ptr->target = inner;
  auto* ptr2 = inner->AddComponent<Pointer>();
  ptr2->target = outside;
  // Drops the template's own Awake, so that the log afterwards holds only what the copy caused.
  events.clear();

  GameObject* copy = Instantiate(tpl);
  ASSERT_NE(copy, tpl);
  EXPECT_NE(copy->GetInstanceID(), tpl->GetInstanceID());
  ASSERT_EQ(copy->transform.childCount(), 1);
  GameObject* copiedInner = copy->transform.GetChild(0)->gameObject();
  EXPECT_EQ(copiedInner->name, "Inner");
  EXPECT_EQ(copiedInner->transform.localPosition, (Vec3{1, 2, 0}));
  EXPECT_EQ(copy->GetComponent<Pointer>()->target.get(), copiedInner) << "refs into the template follow the copy";
  EXPECT_EQ(copiedInner->GetComponent<Pointer>()->target.get(), outside) << "refs outside stay";
  // The tag is already copied when the clone's Awake runs, and no Start appears because no frame
  // has passed.
  EXPECT_EQ(events, (std::vector<std::string>{"t:Awake"}));
  EXPECT_NE(copy->GetComponent<Probe>()->GetInstanceID(), tpl->GetComponent<Probe>()->GetInstanceID());
}

TEST_F(EngineTest, WorldTransformsComposeThroughParents) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", &parent->transform);
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.localRotation = 90;
  parent->transform.localScale = {2, 2, 1};
  child->transform.localPosition = {1, 0, 0};
  // Scale applies first, then rotation, then the offset: (1, 0) doubles to (2, 0), turns by 90
  // degrees to (0, 2) and moves to (10, 2).
  Vec3 w = child->transform.position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // Setting a world position works backwards through the parent: the local position becomes (0,
  // 5), which scales to (0, 10), turns to (-10, 0) and lands on the origin.
  child->transform.SetPosition({0, 0, 0});
  EXPECT_NEAR(child->transform.position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform.position().y, 0, 1e-4);
}

TEST_F(EngineTest, SceneActivationKeepsSurvivorsAndWaitsWhenHeld) {
  int builtB = 0;
  SceneManager::Register("A", [] { GameObject::Create("inA"); });
  SceneManager::Register("B", [&] { ++builtB; GameObject::Create("inB"); }, {[] {}, [] {}});
  SceneManager::LoadSceneImmediately("A");
  auto* keeper = GameObject::Create("keeper");
  auto* keeperChild = GameObject::Create("keeperChild", &keeper->transform);
  DontDestroyOnLoad(keeper);

  auto op = SceneManager::LoadAsync("B");
  ASSERT_TRUE(op);
  // While activation is held, progress stops at 0.9, B's builder does not run and A stays active,
  // however many frames pass.
  op->allowSceneActivation = false;
  Frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(builtB, 0);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
  op->allowSceneActivation = true;
  // One frame is enough once released, because Frame ends with the scene manager's tick.
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
  EXPECT_EQ(World::Get().Find("inA"), nullptr);
  EXPECT_NE(World::Get().Find("inB"), nullptr);
  EXPECT_EQ(World::Get().Find("keeper"), keeper);
  EXPECT_EQ(World::Get().Find("keeperChild"), keeperChild);
  // A name that was never registered gives null instead of an operation.
  EXPECT_EQ(SceneManager::LoadAsync("Nowhere"), nullptr);
}
