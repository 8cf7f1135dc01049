#!/usr/bin/env python3
"""Writes the crowd run's assets: the runner template (templates/crowd/Jogador.json, made from
the shipped crowd character templates/characters/Corredor.json) and the crowd maps
(scenes/crowd/crowdN.json) from the layouts below.

  python3 tools/crowd/gerar_crowd.py        # write the template and every crowd map

The maps run along +z: the path is a spline through way points, the track a chain of floor
pieces with gaps over water, and the end a runway with the numbered landing zones.
Edit the layouts here and regenerate: the JSON is what ships, this is how it is made.
"""
import copy
import json
import math
import os
import sys

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(RAIZ, "assets")

# Layers (settings/physics.json).
LAYER_AGUA = 4
LAYER_RAGDOLL = 8
LAYER_PERSONAGEM = 9
LAYER_CHAO = 10
LAYER_IGNORE_RAYCAST = 2

EMOJIS = ["emoji/happy", "emoji/laugh", "emoji/love", "emoji/cool", "emoji/surprised",
          "emoji/wink"]


def escreve(caminho, doc):
    caminho = os.path.join(ASSETS, caminho)
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------------------------------
# The runner template

def jogador():
    with open(os.path.join(ASSETS, "templates", "characters", "Corredor.json")) as f:
        t = json.load(f)
    t = copy.deepcopy(t)
    t["name"] = "Jogador"
    personagem = next(c for c in t["children"] if c["name"] == "Character")
    personagem["components"].append({
        "type": "UserControlThirdPerson",
        "emojiList": EMOJIS,
        # The look-ahead sees obstacles on the ground layer only, not the other runners.
        "maskVision": [LAYER_CHAO],
        "maskGround": [LAYER_CHAO],
        "emoji": "Character/Emoji",
        "blobShadow": "Sombra",
    })
    personagem.setdefault("children", []).append({
        "name": "Emoji", "position": [0, 2.25, 0],
        "components": [{"type": "SpriteRenderer", "sprite": EMOJIS[0], "size": [0.7, 0.7],
                        "facing": "camera"}],
    })
    t["children"].append({
        "name": "Sombra",
        "components": [{"type": "SpriteRenderer", "sprite": "softDot", "size": [0.9, 0.9],
                        "color": [0, 0, 0, 0.45]}],
    })
    return t


def main(argv):
    escreve("templates/crowd/Jogador.json", jogador())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
