/*
 * Tests cChara's movement math on the small map that cPlayWorld builds: jump speed and time,
 * angled moves, knockback push strength, clearing and decay, landing and ceiling hits, gravity and
 * vertical push, and saved positions with riding. SetUp makes a 30 by 20 map, and tests that need
 * another level or gravity call MakeMap again before making characters. Each test drives one or
 * two cChara methods directly and checks fields against numbers worked out by hand, often from a
 * closed formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundation/play_math.h"
#include "objects/chara.h"
#include "objects/shot_fire.h"
#include "tests/objects/play_world.h"

namespace {

class CharaMoveTest : public cPlayWorld {
 protected:
  void SetUp() override { MakeMap(30, 20); }
  // With the default height of 24, SetY(77) puts the bottom at pixel 100, and SetY(500) gives a
  // bottom of 523; later expectations depend on this.
  static void Shape(cChara& ch, int height = 24) {
    ch.SetUpBase(1, 1, 0, 1, 0, nullptr, 0, 8, 8, 16, height, 32, 32, 0, 0, 0);
  }
};

TEST_F(CharaMoveTest, JumpSpeedsAndTimes) {
  // Expected speeds are the negative root of v^2 + g v - 2 g h = 0: at g 0.5 and h 64, v = (-0.5 -
  // sqrt(0.25 + 256)) / 2, about -8.25. The level 2 case puts 0.125 in place of g, and control 0
  // scales the speed by a further factor.
  struct Case {
    int level;
    double gravity;
    int control;
    double height, speed;
  } cases[] = {
      {1, 0.5, 1, 64, (-0.5 - std::sqrt(256.25)) * 0.5},
      {1, 0.5, 0, 64, (-0.5 - std::sqrt(256.25)) * 0.5 * (0.99 - 0.5 * 0.025)},
      {1, 0.5, 1, -10, 0},  // no rise below the feet: rest, not NaN
      {2, 0.5, 1, 64, (-0.125 - std::sqrt((512 + 0.125) * 0.125)) * 0.5},
      {1, 0, 1, 64, 0},
  };
  for (const Case& c : cases) {
    // Remaking the map per case lets level and gravity vary, since JumpSpeed gives different
    // results for each.
    MakeMap(30, 20, c.level, c.gravity);
    cChara ch;
    ch.m_nControl = c.control;
    const double u = ch.JumpSpeed(c.height);
    EXPECT_DOUBLE_EQ(u, c.speed) << c.level << " " << c.gravity << " " << c.height;
    EXPECT_FALSE(std::isnan(u));
  }
  MakeMap(30, 20, 1, 0.5);
  cChara ch;
  ch.m_nControl = 1;
  EXPECT_EQ(HalfBlocksToPixels(-3), -48);
  EXPECT_EQ(ch.JumpSpeedFromHalfBlocks(4), ch.JumpSpeed(64));
  EXPECT_EQ(SubStepsToTop(ch.JumpSpeed(64)), 17);  // trunc(1 + 8.2539 / 0.5)
  EXPECT_EQ(ch.JumpTimeTenths(4), 3);
  // With gravity added before each move, the rise peaks 64 pixels up.
  double v = ch.JumpSpeed(64), y = 0;
  // The loop stops before a step that would make v reach zero or more, so y is the highest point
  // reached.
  while (v + g_dGravity < 0) {
    v += g_dGravity;
    y += v;
  }
  EXPECT_NEAR(y, -64, 0.5);
  // Gravity 0: the processor's results, no NaN in a position.
  MakeMap(30, 20, 2, 0);
  EXPECT_EQ(SubStepsToTop(ch.JumpSpeed(64)), INT32_MIN);
  EXPECT_EQ(ch.JumpTimeTenths(4), INT32_MIN / 2 / 6 + 1);
}

// Wrap example: 180 + 2147483647 = 2147483827, less 2^32 gives -2147483469; 30 gives plain 210.
TEST_F(CharaMoveTest, AnAngledMoveTurnsByThe32BitSumOfItsAngles) {
  // Direction 3 is 180 degrees; 180 + angle wraps at 32 bits before it becomes degrees.
  const struct {
    int angle;
    double degrees;
  } cases[] = {{2147483647, -2147483469.0}, {-2147483600, -2147483420.0}, {30, 210.0}};
  for (const auto& c : cases) {
    cChara ch;
    ch.m_bNoGravity = 1;
    double vx = 0, vy = 0;
    std::int32_t request = 0;
    ch.AngleDirToVelocity(2.0, 3, c.angle, vx, vy, request);
    // Exact equality holds only if AngleDirToVelocity uses the same PlayCos, PlaySin and
    // kAngleDegToRad conversion.
    EXPECT_EQ(vx, -2.0 * PlayCos(c.degrees * kAngleDegToRad)) << c.angle;
    EXPECT_EQ(vy, -2.0 * PlaySin(c.degrees * kAngleDegToRad)) << c.angle;
  }
}

TEST_F(CharaMoveTest, KnockbackStrengthAndDirection) {
  struct Case {
    int impact, resist;
    double dirX, dirY;
    int strength;  // half-blocks the push must cover, signed along the direction
    double shareX;
  } cases[] = {
      {5, 8, 1, 0, 0, 1},        {30, 2, 1, 0, 20, 1},     {-10, 3, 1, 0, -7, 1},
      {-30, 0, 1, 0, -20, 1},    {-2, 5, 1, 0, 0, 1},      {8, -4, 1, 0, 12, 1},
      {8, 0, 0, 4, 8, 0},        {8, 0, 3, -1, 8, 0.75},
  };
  for (const Case& c : cases) {
    cChara ch;
    ch.m_Def.m_nImpactResist = static_cast<std::uint8_t>(c.resist);
    ch.ApplyKnockback(c.impact, c.dirX, c.dirY);
    EXPECT_EQ(ch.m_bKnockedBack, 1);
    // The push covers 16 x |part| pixels: (N v^2 + v) / 2 at N = 1.
    const double ax = c.strength * c.dirX / (std::fabs(c.dirX) + std::fabs(c.dirY));
    const double ay = c.strength * c.dirY / (std::fabs(c.dirX) + std::fabs(c.dirY));
    const double px = std::fabs(ch.m_dPushX), py = std::fabs(ch.m_dPushY);
    EXPECT_NEAR((px * px + px) / 2, 16 * std::fabs(ax), 1e-9) << c.impact << " " << c.resist;
    EXPECT_NEAR((py * py + py) / 2, 16 * std::fabs(ay), 1e-9) << c.impact << " " << c.resist;
    EXPECT_EQ(std::signbit(ch.m_dPushX), ax < 0);
    EXPECT_NEAR(std::fabs(ax), std::fabs(c.strength) * c.shareX, 1e-12);
  }
  // No impact: nothing at all.
  cChara still;
  still.ApplyKnockback(0, 1, 0);
  EXPECT_EQ(still.m_bKnockedBack, 0);
}

// Knockback zeroes horizontal inertia or vertical speed only when it opposes the push; a tiny
// inertia or a zero vertical direction leaves both untouched.
TEST_F(CharaMoveTest, KnockbackClearsOnlyOpposingSpeeds) {
  struct Case {
    double inertiaX, vy, dirY;
    bool keepsInertia, keepsVy;
  } cases[] = {
      {-1, 2, -1, false, false},  // toward the attacker; falling against an upward push
      {1, -2, -1, true, true},    // moving away; rising with the push
      {1e-9, 2, 0, true, true},   // below the threshold, no vertical push
  };
  for (const Case& c : cases) {
    cChara ch;
    ch.m_dInertiaX = c.inertiaX;
    ch.m_dVY = c.vy;
    ch.ApplyKnockback(4, 1, c.dirY);
    EXPECT_EQ(ch.m_dInertiaX == c.inertiaX, c.keepsInertia) << c.inertiaX;
    EXPECT_EQ(ch.m_dVY == c.vy, c.keepsVy) << c.vy;
  }
}

TEST_F(CharaMoveTest, PushDecayCoversTheStrength) {
  for (int level : {1, 3, 10}) {
    MakeMap(30, 20, level);
    for (int strength : {1, 5, 20}) {
      cChara ch;
      ch.ApplyKnockback(strength, -1, 0);
      double moved = 0;
      int steps = 0;
      // The step cap ends the loop if the push never reaches zero; the summed pushes must cover 16
      // pixels per strength, within 1/level.
      while (ch.m_dPushX != 0 && steps < 100000) {
        moved += ch.m_dPushX;
        ch.DecayPushX();
        ++steps;
      }
      EXPECT_NEAR(moved, -16.0 * strength, 1.0 / level + 1e-9) << level << " " << strength;
    }
  }
}

TEST_F(CharaMoveTest, LandingAndHeadBump) {
  cChara ch;
  Shape(ch);
  ch.m_nControl = 1;
  ch.SetY(77);  // bottom at pixel 100 of row 3
  ch.ClampY(-1);
  ch.m_dVY = 3;
  ch.m_bAirLock = ch.m_bJumping = ch.m_bKnockedBack = ch.m_bHeadBumped = 1;
  ch.m_nAirTimer = 9;
  // OnLand clears every air flag and the timer; ClampY afterwards moves the bottom from 100 to 95.
  ch.OnLand();
  ch.ClampY(-1);
  EXPECT_EQ(ch.m_dBottom, 95);
  EXPECT_EQ(ch.m_dVY, 0);
  EXPECT_EQ(ch.m_bContactBottom, 1);
  EXPECT_EQ(ch.m_bAirLock + ch.m_bJumping + ch.m_bKnockedBack + ch.m_bHeadBumped + ch.m_nAirTimer, 0);

  for (int compat : {0, 1}) {
    // bCompatCeiling decides whether an upward push survives a ceiling hit: 1 keeps -2, 0 clears
    // it.
    g_SystemData.bCompatCeiling = compat;
    cChara head;
    Shape(head);
    head.SetY(70);
    head.m_dPushY = -2;
    head.OnHitCeiling();
    EXPECT_EQ(head.m_dY, 96);
    EXPECT_EQ(head.m_bRiseEnded + head.m_bJumping + head.m_bHeadBumped + head.m_bContactTop, 4);
    EXPECT_EQ(head.m_dPushY, compat ? -2 : 0);
  }
}

TEST_F(CharaMoveTest, GravityAndVerticalPush) {
  struct Gravity {
    int noGravity, riding, gravityOff;
    double pushY;
    bool falls;
  } gravity[] = {
      {0, 0, 0, 0, true}, {1, 0, 0, 0, false}, {0, 1, 0, 0, false},
      {0, 0, 1, 0, false}, {0, 0, 0, -1, false}, {0, 0, 0, 1, true},
  };
  // Gravity is added only when no flag turns it off and the vertical push is not upward.
  for (const Gravity& g : gravity) {
    cChara ch;
    ch.m_bNoGravity = g.noGravity;
    ch.m_bRiding = g.riding;
    ch.m_bGravityOff = g.gravityOff;
    ch.m_dPushY = g.pushY;
    ch.ApplyCharaGravity();
    EXPECT_EQ(ch.m_dVY, g.falls ? g_dGravity : 0);
  }
  PutSolid(3, 5);
  cChara standing;
  Shape(standing);
  standing.m_pGroundBlock = MapCellAtBlock(3, 5);
  standing.m_dPushY = 2;
  // Standing on a solid block drops both the push and the vertical speed.
  standing.ApplyPushY();
  EXPECT_EQ(standing.m_dPushY, 0);
  EXPECT_EQ(standing.m_dVY, 0);
  cChara overGap;
  Shape(overGap);
  overGap.m_pGroundBlock = MapCellAtBlock(4, 5);  // empty
  overGap.m_dVY = 1;
  overGap.m_dPushY = 2;
  overGap.ApplyPushY();
  EXPECT_EQ(overGap.m_dVY, 3);
  overGap.m_dVY += 0.5;  // gravity of the sub-step
  overGap.DecayPushY();
  // Here DecayPushY takes 2 to 1; ApplyPushY takes back the last applied 2 before adding 1, so 3.5
  // becomes 2.5.
  overGap.ApplyPushY();  // the new push replaces the last one
  EXPECT_EQ(overGap.m_dVY, 3.5 - 2 + 1);
  EXPECT_EQ(overGap.m_dAppliedPushY, 1);
  cChara flying;
  flying.m_bNoGravity = 1;
  flying.m_dVY = 1;
  flying.m_dPushY = 2;
  // With no ground block, a no-gravity character still gets the push added to its speed.
  flying.ApplyPushY();
  EXPECT_EQ(flying.m_dVY, 3);
}

TEST_F(CharaMoveTest, RidingSavedPositionAndContacts) {
  cChara ch;
  Shape(ch);
  ch.SetX(400);
  ch.SetY(500);
  ch.ClampX(-1);
  ch.ClampY(-1);
  ch.SavePos();
  // Every edge is zeroed through member pointers, so RestorePos has to rewrite them all.
  for (auto set : {&cChara::SetX, &cChara::SetY, &cChara::SetRight, &cChara::SetBottom}) (ch.*set)(0);
  ch.RestorePos();
  EXPECT_EQ(ch.m_dX, 400);
  EXPECT_EQ(ch.m_dBottom, 523);
  ch.m_bRiding = 1;
  EXPECT_EQ(ch.IsOnGround(), 1);
  ch.m_dVY = 2;
  ch.m_dPushY = 1;
  // With a push pending, Unride(0) keeps the vertical speed and sets no dismount flag; Unride(1)
  // with no push zeroes the speed and sets the flag.
  ch.Unride(0);
  EXPECT_EQ(ch.m_dVY, 2);  // a push keeps its speed
  EXPECT_EQ(ch.m_bDismounted, 0);
  EXPECT_EQ(ch.IsOnGround(), 0);
  ch.m_dPushY = 0;
  ch.Unride(1);
  EXPECT_EQ(ch.m_dVY, 0);
  EXPECT_EQ(ch.m_bDismounted, 1);
  ch.m_bContactLeft = ch.m_bContactBottom = 1;
  ch.ClearContacts();
  EXPECT_EQ(ch.m_bContactLeft + ch.m_bContactBottom, 0);
}

}  // namespace
