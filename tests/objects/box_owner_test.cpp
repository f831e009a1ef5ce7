// The searches by place keep copies of boxes and learn of each write from the object that
// owns the box: the types let an object write only its own boxes, and a character's watch on
// its box as a solid character's only together with the pass settings it follows.
#include <gtest/gtest.h>

#include <type_traits>

#include "objects/chara.h"
#include "objects/hero.h"
#include "objects/shot.h"

namespace {

template <class O, class Box>
concept CanSetHitRect = requires(O& o, Box box) {
  cObject::SetHitRect(o, box, sDRect{});
};
template <class O, class Box>
concept CanPlaceHitBox = requires(O& o, Box box) {
  cObject::PlaceHitBoxX(o, box, 0.0);
};
template <class O, class Box>
concept CanClearHitBox = requires(O& o, Box box) {
  cObject::ClearHitBox(o, box);
};

// Its own boxes, named by a member of its class or of a base.
static_assert(CanSetHitRect<cChara, sHitBox cCharaBase::*>);
static_assert(CanPlaceHitBox<cHero, sHitBox cCharaBase::*>);
static_assert(CanPlaceHitBox<cHero, sHitBox cHero::*>);
static_assert(CanClearHitBox<cShot, sHitBox cShot::*>);
// Never a box handed over as such, nor one of another class.
static_assert(!CanSetHitRect<cChara, sHitBox&>);
static_assert(!CanPlaceHitBox<cChara, sHitBox&>);
static_assert(!CanPlaceHitBox<cShot, sHitBox cCharaBase::*>);
static_assert(!CanPlaceHitBox<cChara, sHitBox cHero::*>);
static_assert(!CanClearHitBox<cChara, sHitBox cShot::*>);

template <class C>
concept WritesWatch = requires(C& c) {
  c.m_bSolidBox = 1;
};
template <class C>
concept WritesPassDef = requires(C& c) {
  c.m_PassDef = sPassDef{};
};
template <class C>
concept WatchesByHand = requires(C& c) {
  c.WatchAsSolid(true, {});
};
static_assert(!WritesWatch<cChara>);
static_assert(!WritesPassDef<cChara>);
static_assert(!WatchesByHand<cChara>);
static_assert(!std::is_default_constructible_v<cSolidWatchKey>);

const cObject* LastWriter() { return g_HitBoxWriters[(g_nHitBoxWrites - 1) % kHitBoxWriteLog]; }

TEST(BoxOwnerTest, EachHitBoxWriteNamesTheObjectWhoseBoxItIs) {
  cChara chara;
  cShot shot;
  cObject::SetHitRect(chara, &cCharaBase::m_HitBoxB, sDRect{1, 2, 3, 4});
  EXPECT_EQ(LastWriter(), &chara);
  EXPECT_EQ(chara.m_HitBoxB.Rect().m_dRight, 3);
  cObject::ClearHitBox(shot, &cShot::m_HitBox);
  EXPECT_EQ(LastWriter(), &shot);
  chara.m_HitBoxA.m_nOffsetX = 2;
  chara.m_HitBoxA.m_nWidth = 8;
  cObject::PlaceHitBoxX(chara, &cCharaBase::m_HitBoxA, 10.75);
  EXPECT_EQ(LastWriter(), &chara);
  EXPECT_EQ(chara.m_HitBoxA.Rect().m_dLeft, 12);
  EXPECT_EQ(chara.m_HitBoxA.Rect().m_dRight, 19);
  // A place that changes nothing is no write.
  const std::uint64_t writes = g_nHitBoxWrites;
  cObject::PlaceHitBoxX(chara, &cCharaBase::m_HitBoxA, 10.25);
  EXPECT_EQ(g_nHitBoxWrites, writes);
}

TEST(BoxOwnerTest, TheSolidWatchFollowsThePassSettingsTakenFromTheDefinition) {
  cChara chara;
  chara.m_bNoUnlink = 1;
  for (const std::uint8_t solid : {1, 0}) {
    chara.m_Def.m_bNoHitBox = solid;
    chara.TakePassDef();
    EXPECT_EQ(chara.WatchedAsSolid(), solid != 0);
    EXPECT_EQ(chara.PassDef().bSolid, solid);
    // Only a watched box counts its changes.
    const std::uint64_t writes = g_nSolidBoxWrites;
    chara.SetX(chara.m_dX + 1);
    EXPECT_EQ(g_nSolidBoxWrites - writes, solid);
  }
}

}  // namespace
