/*
 * Checks the shop's item button in its two states and the data form of the look it takes on. Each
 * item test builds a fresh item from the template, sets its state and handlers, then presses its
 * parts and compares which handlers ran. The last test needs no engine: it feeds JSON straight to
 * the field codec.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/ItemComprar.h"
#include "menus/MenusFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hop::test {
namespace {

class ItemComprarTest : public MenusFixture {
 protected:
  // The shop's list button, made from its shipped template on a bare canvas.
  ItemComprar& Item() {
    EXPECT_TRUE(engine_->LoadSceneJson(
        R"({"objects": [{"name": "UI", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}]}]})"));
    GameObject* o = engine_->Instantiate({"templates/ui/ItemPersonagem.json"},
                                         &engine_->Find("UI")->transform());
    EXPECT_NE(o, nullptr);
    auto* item = o->GetComponent<ItemComprar>();
    EXPECT_NE(item, nullptr);
    Frame();
    return *item;
  }
  // Each handler appends its own word, so one comparison shows which handlers ran, how often and
  // in what order.
  std::vector<std::string> apertos_;
};

TEST_F(ItemComprarTest, LockedShowsTheBuyPanelAndOnlyItsButtonsAct) {
  ItemComprar& item = Item();
  item.SetTitulo("Pipoca");
  item.SetPreco(150);
  const MaterialItem bloqueado{{0.6f, 0.6f, 0.6f, 1}, 1};
  item.SetBloqueado(true, bloqueado);
  item.AoComprar([this] { apertos_.push_back("comprar"); });
  item.AoComprarComVideo([this] { apertos_.push_back("video"); });
  // An empty handler detaches the item's own press, so the portrait pressed below must add nothing
  // to the list.
  item.AoPressionar({});

  EXPECT_EQ(item.tituloItem->text, "Pipoca");
  EXPECT_EQ(item.textoPreco->text, "150");
  EXPECT_TRUE(item.menuComprar->activeSelf());
  EXPECT_EQ(item.imagemItem->grayscale, 1);

  Press(item.imagemItem->gameObject());  // the portrait: the item's own press, detached
  Press(item.botaoComprar->gameObject());
  Press(item.botaoAdsComprar->gameObject());
  EXPECT_EQ(apertos_, (std::vector<std::string>{"comprar", "video"}));
}

TEST_F(ItemComprarTest, OwnedHidesTheBuyPanelAndTheWholeItemChooses) {
  ItemComprar& item = Item();
  // Locked first, so that unlocking has a look to undo: the 0.6 tint must return to full white and
  // the grayscale from 1 to 0.
  item.SetBloqueado(true, {{0.6f, 0.6f, 0.6f, 1}, 1});
  item.SetBloqueado(false, {});
  item.AoPressionar([this] { apertos_.push_back("escolher"); });
  EXPECT_FALSE(item.menuComprar->activeSelf());
  EXPECT_EQ(item.imagemItem->grayscale, 0);
  EXPECT_EQ(item.imagemItem->color, vec4(1));
  Press(item.imagemItem->gameObject());
  EXPECT_EQ(apertos_, std::vector<std::string>{"escolher"});
}

TEST(MaterialItemTest, ReadsItsDataFormAndRefusesWhatItDoesNotKnow) {
  ReadContext ctx;
  std::string why;
  MaterialItem m;
  EXPECT_TRUE(FieldCodec<MaterialItem>::Read(
      json::parse(R"({"color": [0.5, 0.5, 0.5, 1], "grayscale": 1})"), m, ctx, why))
      << why;
  EXPECT_EQ(m, (MaterialItem{{0.5f, 0.5f, 0.5f, 1}, 1}));
  // Three separate refusals: a grayscale of 2 where 1 was accepted, a key the form does not have,
  // and an array in place of an object.
  for (const char* mau : {R"({"grayscale": 2})", R"({"cor": [1, 1, 1, 1]})", R"([1, 1, 1, 1])"})
    EXPECT_FALSE(FieldCodec<MaterialItem>::Read(json::parse(mau), m, ctx, why)) << mau;
}

}  // namespace
}  // namespace hop::test
