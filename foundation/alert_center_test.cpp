/*
 * Checks delivery through centers of the fixture's own and through the shared one. Listeners
 * append to a common string, so a single comparison shows who was called, in what order and with
 * which alert.
 */
#include "foundation/alert_center.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/alert.h"

namespace {

// A handler target that logs "NAME:KIND:MESSAGE " for every alert it hears.
class Listener : public RefObject {
 public:
  Listener(std::string name, std::string* log) : name(std::move(name)), log(log) {}

  void hear(Alert* alert) {
    *log += name + ":" + std::to_string(alert->getKind()) + ":" + alert->getMessage() + " ";
  }

  // Registers LATE with the same center while an alert is being delivered.
  void subscribeLate(Alert* alert) {
    // Logged before registering, while deliver is still walking the lists that the next call
    // appends to.
    hear(alert);
    center->addSubscription(alert->getKind(), late, static_cast<AlertCallback>(&Listener::hear));
  }

  // Both are needed by subscribeLate alone and are null until a test sets them; neither is
  // retained.
  AlertCenter* center = nullptr;
  Listener* late = nullptr;

 protected:
  ~Listener() override = default;

 private:
  std::string name;
  std::string* log;
};

// The cast turns a Listener member into one callable through RefObject, which is valid only when
// the target really is a Listener.
const AlertCallback kHear = static_cast<AlertCallback>(&Listener::hear);

class AlertCenterTest : public testing::Test {
 protected:
  void TearDown() override {
    center->release();
    h1->release();
    h2->release();
  }

  // Delivers an alert of KIND with MESSAGE and returns what the handlers logged.
  std::string Deliver(int32_t kind, const char* message) {
    log.clear();
    Alert* alert = new Alert(kind, message, nullptr);
    center->deliver(alert);
    // A count of 1 shows that delivery kept no reference, so the release below is the last one.
    EXPECT_EQ(1, alert->getRetainCount());
    alert->release();
    return log;
  }

  std::string log;
  AlertCenter* center = new AlertCenter();
  Listener* h1 = new Listener("H1", &log);
  Listener* h2 = new Listener("H2", &log);
};

TEST_F(AlertCenterTest, AlertOfAKindWithoutHandlersReachesNobody) {
  EXPECT_EQ("", Deliver(1, "nobody"));
  // Delivering to an unknown kind does not register it.
  EXPECT_EQ(-1, center->indexOfKind(1));
}

TEST_F(AlertCenterTest, HandlersOfTheAlertsKindAreCalledInRegistrationOrder) {
  center->addSubscription(1, h1, kHear);
  center->addSubscription(1, h2, kHear);
  EXPECT_EQ("H1:1:m H2:1:m ", Deliver(1, "m"));
  EXPECT_EQ("", Deliver(2, "m"));
}

TEST_F(AlertCenterTest, EachKindReachesOnlyItsOwnHandlers) {
  center->addSubscription(7, h1, kHear);
  center->addSubscription(-3, h2, kHear);
  // Indices follow the order of first registration, whatever the value of the kind; the negative
  // id must be found again too.
  EXPECT_EQ(0, center->indexOfKind(7));
  EXPECT_EQ(1, center->indexOfKind(-3));
  EXPECT_EQ("H2:-3:m ", Deliver(-3, "m"));
  EXPECT_EQ("H1:7:m ", Deliver(7, "m"));
}

TEST_F(AlertCenterTest, AHandlerRegisteredTwiceHearsEachAlertTwice) {
  center->addSubscription(1, h1, kHear);
  center->addSubscription(1, h1, kHear);
  EXPECT_EQ("H1:1:m H1:1:m ", Deliver(1, "m"));
}

TEST_F(AlertCenterTest, AHandlerRegisteredDuringDeliveryWaitsForTheNextAlert) {
  h1->center = center;
  h1->late = h2;
  center->addSubscription(1, h1, static_cast<AlertCallback>(&Listener::subscribeLate));
  EXPECT_EQ("H1:1:first ", Deliver(1, "first"));
  // The second delivery starts with two handlers, h1 and h2. h1 registers h2 once more during it,
  // but the count was already taken, so H2 is logged once and not twice.
  EXPECT_EQ("H1:1:second H2:1:second ", Deliver(1, "second"));
}

TEST_F(AlertCenterTest, ReleasingTheCenterLeavesTheTargetsAlone) {
  center->addSubscription(1, h1, kHear);
  center->release();
  // TearDown releases whatever center points to, so the released one must be replaced.
  center = new AlertCenter();
  EXPECT_EQ(1, h1->getRetainCount());
}

TEST(ProcessAlertCenterTest, StaticOperationsShareOneCenterUntilItIsReleased) {
  // Starts without a shared center, even if something earlier in the process created one.
  AlertCenter::releaseInstance();
  std::string log;
  Listener* listener = new Listener("L", &log);
  Alert* alert = new Alert(42, "m", nullptr);

  AlertCenter::broadcast(alert);
  AlertCenter* center = AlertCenter::getInstance();
  ASSERT_NE(nullptr, center);
  // The broadcast has already created the center, but registered nothing in it.
  EXPECT_EQ(-1, center->indexOfKind(42));
  AlertCenter::subscribe(42, listener, kHear);
  EXPECT_EQ(center, AlertCenter::getInstance());
  AlertCenter::broadcast(alert);
  EXPECT_EQ("L:42:m ", log);

  AlertCenter::releaseInstance();
  // This creates a fresh center without the listener's registration, so the log stays as it was.
  AlertCenter::broadcast(alert);
  EXPECT_EQ("L:42:m ", log);
  alert->release();
  listener->release();
}

}  // namespace
