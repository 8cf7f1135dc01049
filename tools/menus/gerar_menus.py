#!/usr/bin/env python3
"""Writes the menu templates of the solo run (assets/templates/ui/) from the layouts below.

  python3 tools/menus/gerar_menus.py

Canvas units are the 1080 x 1920 reference of a portrait phone; the canvases match the height,
so a landscape window shows the same layout at the height's scale, centred. Edit the layouts
here and regenerate: the JSON is what ships, this is how it is made.
"""
import json
import os

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PASTA = os.path.join(RAIZ, "assets", "templates", "ui")

AZUL = [0.23, 0.53, 1, 1]
LARANJA = [0.95, 0.55, 0.16, 1]
VERDE = [0.35, 0.75, 0.3, 1]
ROXO = [0.55, 0.36, 0.85, 1]
BRANCO = [1, 1, 1, 1]
ESCURO = [0.2, 0.22, 0.3, 1]
SOMBRA = [0, 0, 0, 0.55]


def rect(a_min, a_max=None, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchorMin": list(a_min), "anchorMax": list(a_max or a_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def cheio():
    return rect((0, 0), (1, 1))


def imagem(sprite="", cor=BRANCO, alvo=False, **extra):
    c = {"type": "Image", "sprite": sprite, "color": cor, "raycastTarget": alvo}
    c.update(extra)
    return c


def texto(t="", tamanho=56, cor=BRANCO, alinhamento="middleCenter", negrito=True, **extra):
    c = {"type": "Text", "text": t, "fontSize": tamanho, "color": cor, "bold": negrito,
         "alignment": alinhamento, "raycastTarget": False}
    c.update(extra)
    return c


def obj(nome, *componentes, filhos=(), ativo=True):
    o = {"name": nome, "components": list(componentes)}
    if filhos:
        o["children"] = list(filhos)
    if not ativo:
        o["active"] = False
    return o


def botao(alvo, chamada, arg=None):
    ligacao = {"target": alvo, "call": chamada}
    if arg is not None:
        ligacao["arg"] = arg
    return {"type": "Button", "onClick": [ligacao]}


def rotulo(nome, id_texto, tamanho=60, cor=BRANCO, r=None):
    """A label filled from the text catalogue each time it is shown."""
    return obj(nome, r or rect((0, 0), (1, 1), size=(-40, -10)), texto("", tamanho, cor),
               {"type": "TextSetLanguage", "textId": id_texto})


def bloqueio():
    """A full-screen catch of presses: a press on the panel's background is the menu's, never a
    tap of the run."""
    return obj("Bloqueio", cheio(), imagem("", [0, 0, 0, 0.45], alvo=True), {"type": "Button"})


def escreve(nome, dados):
    caminho = os.path.join(PASTA, nome)
    with open(caminho, "w", encoding="utf-8") as f:
        json.dump(dados, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(os.path.relpath(caminho, RAIZ))


# ---------------------------------------------------------------------------------------
# One character of the shop: its portrait, its name and, while it is not owned, the buy panel
# with the price, the buy button and the video button.
def item_personagem():
    return obj(
        "ItemPersonagem",
        rect((0, 1), (0, 1), size=(470, 560), pivot=(0, 1)),
        imagem("panel", BRANCO, alvo=True),
        {"type": "Button"},
        {"type": "ItemComprar", "imagemItem": "Retrato",
         "tituloItem": "Nome", "menuComprar": "Comprar",
         "textoPreco": "Comprar/Preco/Texto",
         "botaoComprar": "Comprar/Preco",
         "botaoAdsComprar": "Comprar/Video"},
        filhos=[
            obj("Retrato", rect((0.5, 1), pos=(0, -20), size=(330, 330), pivot=(0.5, 1)),
                imagem("", BRANCO, preserveAspect=True)),
            obj("Nome", rect((0.5, 1), pos=(0, -350), size=(440, 80), pivot=(0.5, 1)),
                texto("", 54, ESCURO)),
            obj("Comprar", rect((0, 0), (1, 0), pos=(0, 20), size=(-30, 120), pivot=(0.5, 0)),
                filhos=[
                    obj("Preco", rect((0, 0.5), pos=(0, 0), size=(250, 110), pivot=(0, 0.5)),
                        imagem("bar", VERDE, alvo=True, slice=[16, 16, 16, 16], sliceScale=1.5),
                        {"type": "Button"},
                        filhos=[
                            obj("Estrela", rect((0, 0.5), pos=(14, 0), size=(76, 76), pivot=(0, 0.5)),
                                imagem("star")),
                            obj("Texto", rect((0, 0), (1, 1), pos=(45, 0), size=(-100, 0)),
                                texto("100", 52, BRANCO)),
                        ]),
                    obj("Video", rect((1, 0.5), pos=(0, 0), size=(170, 110), pivot=(1, 0.5)),
                        imagem("bar", ROXO, alvo=True, slice=[16, 16, 16, 16], sliceScale=1.5),
                        {"type": "Button"},
                        filhos=[obj("Icone", rect((0.5, 0.5), size=(80, 80)), imagem("icon/play"))]),
                ]),
        ])


def main():
    escreve("ItemPersonagem.json", item_personagem())


if __name__ == "__main__":
    main()
