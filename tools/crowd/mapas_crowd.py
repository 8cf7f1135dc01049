"""The crowd maps: their layouts, the scenes made from them, and the script that wins each.

A layout is a route (way points in x, z; the path runs through them), a track width, the crowd
(how many runners, in how many columns) and features placed by their distance along the route
(metres): gaps over the water, waiting runners, side volumes, edges, obstacles, narrow bridges.
Every map ends the same way: the "Final" volume across the track, the end point 20 m on (the
leader cannot pass it before the final part begins: 4 s at running speed is 18 m), a runway
whose edge is 30 m further (the others run on while they are pulled in), and past the edge the
numbered landing zones, each where a leader of that size lands.
"""
import json
import math
import os

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

LAYER_AGUA = 4
LAYER_CHAO = 10
LAYER_IGNORE_RAYCAST = 2
# The crowd's volumes ("Linha", "Final", edges, side volumes, zones) sit on a layer that the
# ragdolls' parts do not meet: only the runners' capsules need them, and 750 parts inside a
# volume would each be told of it every step.
LAYER_VOLUME = 15

# The crowd's physics effort (bench_crowd_effort: the cheapest setting at which 50 running and
# jumping runners keep their balance and track their animation within a quarter of the best).
EFFORT = {"substeps": 1, "solverIterations": 8}

# The runner (templates/crowd/Jogador.json): motor speeds and jump.
VELOCIDADE = 4.5
PULO = 6.0          # upward speed of a jump before growth, m/s
AR = 5.0           # air speed of a runner before growth, m/s
ACEL_AR = 6.0
G = 9.81
ESPACO = 1.2        # between runners of the crowd at the start

PALETAS = {
    "prado": dict(pista=(0.42, 0.78, 0.36), lado=(0.62, 0.45, 0.3), ceu=(0.62, 0.84, 0.98),
                  agua=(0.3, 0.62, 0.9)),
    "praia": dict(pista=(0.96, 0.86, 0.58), lado=(0.8, 0.62, 0.42), ceu=(0.56, 0.86, 0.96),
                  agua=(0.22, 0.66, 0.86)),
    "doce": dict(pista=(0.98, 0.62, 0.74), lado=(0.78, 0.52, 0.62), ceu=(0.86, 0.74, 0.94),
                 agua=(0.45, 0.55, 0.95)),
    "bosque": dict(pista=(0.3, 0.62, 0.34), lado=(0.45, 0.34, 0.26), ceu=(0.6, 0.8, 0.78),
                   agua=(0.2, 0.5, 0.6)),
    "neve": dict(pista=(0.93, 0.95, 0.98), lado=(0.6, 0.66, 0.76), ceu=(0.74, 0.84, 0.95),
                 agua=(0.25, 0.45, 0.75)),
}
CORES_ZONA = [(1, 0.42, 0.42), (1, 0.7, 0.3), (1, 0.9, 0.35), (0.5, 0.85, 0.4),
              (0.35, 0.75, 0.95), (0.65, 0.5, 0.95)]


def r4(v):
    return round(float(v), 4)


def vec(*v):
    return [r4(x) for x in v]


def distancia_pulo(tamanho):
    """Metres a leader of `tamanho` covers from take-off to landing on level ground (the motor's
    rule, stepped as the game steps it)."""
    potencia = PULO if tamanho <= 1.0 else (tamanho * 0.5 + 1) * 6
    ar = AR if tamanho <= 1.0 else potencia
    dt = 0.02
    vy, y, vx, x = potencia, 0.0, VELOCIDADE, 0.0
    while True:
        vx = min(ar, vx + ACEL_AR * dt)
        vy -= G * dt
        y += vy * dt
        x += vx * dt
        if y < 0:
            return x


class Rota:
    def __init__(self, pontos):
        self.p = pontos
        self.s = [0.0]
        for a, b in zip(pontos, pontos[1:]):
            self.s.append(self.s[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))

    @property
    def comprimento(self):
        return self.s[-1]

    def segmento(self, s):
        for i in range(len(self.p) - 1):
            if s <= self.s[i + 1] or i == len(self.p) - 2:
                return i
        return len(self.p) - 2

    def pose(self, s):
        i = self.segmento(s)
        a, b = self.p[i], self.p[i + 1]
        t = (s - self.s[i]) / max(self.s[i + 1] - self.s[i], 1e-6)
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        return x, z, yaw

    def ponto(self, s, lateral=0.0):
        """World (x, z) at `s`, `lateral` metres toward the runner's right (+x at yaw 0)."""
        x, z, yaw = self.pose(s)
        r = math.radians(yaw)
        return x + lateral * math.cos(r), z - lateral * math.sin(r), yaw


class Mapa:
    def __init__(self, numero, nome, paleta, corredores, colunas, rota, largura, espaco=ESPACO):
        self.numero, self.nome, self.cores = numero, nome, PALETAS[paleta]
        self.espaco = espaco
        self.corredores, self.colunas = corredores, colunas
        self.largura = largura
        self.buracos = []      # (s, comprimento)
        self.esperando = []    # (s, [laterais])
        self.laterais = []     # (s, comprimento, lado, lateral, largura)
        self.bordas = []       # (s0, s1)
        self.obstaculos = []   # (s, lateral, largura)
        self.estreitos = []    # (s0, s1, largura)
        self.toques = []       # extra taps: (s of the crowd, note)
        # The end of the route: Final volume, end point, edge.
        self.rota_pontos = rota
        self.rota = Rota(rota)
        self.s_final = self.rota.comprimento - 50
        self.s_ponto = self.s_final + 20
        self.s_borda = self.rota.comprimento
        self.objs = []
        self.n = 0

    # ---- layout ----
    def buraco(self, s, comprimento, adiantar=0.0):
        """A gap; `adiantar` taps that many metres earlier (where the crowd has grown deeper)."""
        self.buracos.append((s, comprimento, adiantar))
        return self

    def espera(self, s, laterais):
        self.esperando.append((s, laterais))
        return self

    def lateral(self, s, comprimento, lado, lateral=0.0, largura=None):
        self.laterais.append((s, comprimento, lado, lateral, largura))
        return self

    def borda(self, s0, s1):
        self.bordas.append((s0, s1))
        return self

    def obstaculo(self, s, lateral, largura=1.2):
        self.obstaculos.append((s, lateral, largura))
        return self

    def estreito(self, s0, s1, largura):
        self.estreitos.append((s0, s1, largura))
        return self

    # ---- scene objects ----
    def _nome(self, base):
        self.n += 1
        return "%s%d" % (base, self.n)

    def caixa(self, nome, s, lateral, y, tamanho, yaw=None, cor=None, layer=LAYER_CHAO,
              gatilho=False, tag=None, comps=(), look="simple", pai=None):
        x, z, yw = self.rota.ponto(s, lateral)
        o = {"name": nome, "layer": layer, "position": vec(x, y, z),
             "rotation": vec(0, yw if yaw is None else yaw, 0), "components": []}
        if tag:
            o["tag"] = tag
        if cor:
            o["components"].append({"type": "MeshRenderer", "mesh": "box", "size": vec(*tamanho),
                                    "material": {"look": look, "color": vec(*cor, 1)}})
        o["components"].append({"type": "BoxCollider", "size": vec(*tamanho),
                                "isTrigger": gatilho})
        o["components"].extend(comps)
        (pai if pai is not None else self.objs).append(o)
        return o

    def largura_em(self, s):
        for s0, s1, w in self.estreitos:
            if s0 <= s < s1:
                return w
        return self.largura

    def pista(self):
        cortes = set(self.rota.s)
        for s, c, _ in self.buracos:
            cortes |= {s, s + c}
        for s0, s1, _ in self.estreitos:
            cortes |= {s0, s1}
        cortes = sorted(c for c in cortes if 0 <= c <= self.s_borda)
        pecas = []
        for a, b in zip(cortes, cortes[1:]):
            if b - a < 1e-3:
                continue
            meio = (a + b) / 2
            if any(s <= meio < s + c for s, c, _ in self.buracos):
                continue
            pecas.append((a, b))
        for a, b in pecas:
            # Pieces that meet another overlap it a little, so that a bend leaves no crack.
            junto_a = any(abs(b2 - a) < 1e-3 for _, b2 in pecas) or a == 0
            junto_b = any(abs(a2 - b) < 1e-3 for a2, _ in pecas)
            a2 = a - (0.4 if junto_a else 0) - (6 if a == 0 else 0)
            b2 = b + (0.4 if junto_b else 0)
            meio = (a + b) / 2
            w = self.largura_em(meio)
            i = self.rota.segmento(meio)
            x, z, yaw = self.rota.pose(meio)
            # Centred on its own segment between a2 and b2.
            c = (a2 + b2) / 2
            dx, dz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            cx, cz = x + dx * (c - meio), z + dz * (c - meio)
            self.objs.append({
                "name": self._nome("Pista"), "layer": LAYER_CHAO,
                "position": vec(cx, -0.5, cz), "rotation": vec(0, yaw, 0),
                "components": [
                    {"type": "MeshRenderer", "mesh": "box", "size": vec(w, 1, b2 - a2),
                     "material": {"look": "simple", "color": vec(*self.cores["pista"], 1),
                                  "texture": "grass", "textureScale": vec(w / 4, (b2 - a2) / 4)}},
                    {"type": "BoxCollider", "size": vec(w, 1, b2 - a2)}],
                "children": [{"name": "Base", "position": [0, -2.5, 0], "components": [
                    {"type": "MeshRenderer", "mesh": "box", "size": vec(w - 0.2, 4, b2 - a2),
                     "material": {"look": "simple", "color": vec(*self.cores["lado"], 1)}}]}],
            })

    def agua(self, comprimento_extra):
        x0 = min(p[0] for p in self.rota_pontos) - 60
        x1 = max(p[0] for p in self.rota_pontos) + 60
        z0 = min(p[1] for p in self.rota_pontos) - 40
        z1 = max(p[1] for p in self.rota_pontos) + comprimento_extra
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        self.objs.append({
            "name": "Agua", "tag": "Agua", "layer": LAYER_AGUA,
            "position": vec(cx, -2.2, cz),
            "components": [
                {"type": "MeshRenderer", "mesh": "box", "size": vec(x1 - x0, 0.4, z1 - z0),
                 "material": {"look": "simple", "color": vec(*self.cores["agua"], 1),
                              "texture": "water",
                              "textureScale": vec((x1 - x0) / 8, (z1 - z0) / 8)}},
                {"type": "BoxCollider", "size": vec(x1 - x0, 1.4, z1 - z0), "isTrigger": True}],
        })

    def zonas(self):
        """Past the edge: zone n covers the landings of a leader of size about n."""
        decolagem = self.s_borda - 2.0
        d = [None] + [distancia_pulo(n) for n in range(1, 61)]
        limites = [self.s_borda + 2.0]
        for n in range(2, 13):
            limites.append(decolagem + (d[n - 1] + d[n]) / 2)
        limites.append(decolagem + d[60] + 40)
        _, _, yaw = self.rota.pose(self.s_borda)
        for n in range(1, 13):
            a, b = limites[n - 1], limites[n]
            s = (a + b) / 2
            comprimento = b - a
            cor = CORES_ZONA[(n - 1) % len(CORES_ZONA)]
            # Wider the farther: a long flight drifts with the small difference between the
            # guide's heading and the route's.
            largura = self.largura * 2.5 + 0.12 * (b - self.s_borda)
            self.caixa("Zona%d" % n, s, 0, -0.5, (largura, 1, comprimento), yaw=yaw, cor=cor)
            self.caixa(str(n), s, 0, 3.0, (largura, 6, comprimento), yaw=yaw,
                       layer=LAYER_VOLUME, gatilho=True, tag="ParteFinal")
        self.limites_zonas = limites
        return limites[-1] - self.s_borda

    def cena(self):
        self.objs = []
        self.n = 0
        self.objs.append({"name": "Fisica", "components": [dict(type="ScenePhysics", **EFFORT)]})
        self.objs.append({"name": "Luz", "rotation": [50, 30, 0], "components": [
            {"type": "Light", "intensity": 1.05, "shadowDistance": 45,
             "ambientSky": [0.47, 0.63, 0.74], "ambientGround": [0.31, 0.25, 0.2]}]})
        x0, z0, _ = self.rota.pose(0)
        self.objs.append({
            "name": "Camera", "tag": "MainCamera", "position": vec(x0, 9, z0 - 9),
            "rotation": [36, 0, 0],
            "components": [
                {"type": "Camera", "fieldOfView": 60, "farClipPlane": 3000,
                 "backgroundColor": vec(*self.cores["ceu"], 1)},
                {"type": "CameraControl", "cameraModo": "back", "alvo": "Marcador",
                 "offsetNormal": [0, 9, -9], "smoothVelo": 2.5, "diferencaYmax": 12,
                 "usarLimites": False, "guia": "Guia", "marcador": "Marcador",
                 "visaoMask": [LAYER_CHAO]}]})
        self.objs.append({"name": "TextManager", "components": [{"type": "TextManager"}]})
        self.objs.append({"name": "Analytics", "components": [{"type": "AnalyticsCentral"}]})
        self.objs.append({"name": "Controle", "components": [
            {"type": "ControleJumper", "marcador": "Marcador", "mainPath": "Caminho",
             "pontoFinal": "PontoFinal", "somJump": ["jump_1", "jump_2"],
             "somFinalJump": "jump_big"},
            {"type": "InfoSave"},
            {"type": "AudioSource", "playOnAwake": False}]})
        pools = []
        for campo, modelo, quantos in [
                ("EfeitoFinalGrow", "Crescer", 2), ("EfeitoFinalJoin", "Brilho", 12),
                ("EfeitoSplashWater", "../SplashAgua", 10), ("EfeitoMorre", "Fumaca", 10),
                ("EfeitoJump", "Poeira", 60), ("EfeitoGroundEnd", "Marca", 2)]:
            caminho = ("templates/effects/SplashAgua.json" if modelo.startswith("..")
                       else "templates/effects/crowd/%s.json" % modelo)
            pools.append({"name": campo, "components": [
                {"type": "PoolObjs", "uso": campo, "quem": caminho, "quantos": quantos}]})
        self.objs.append({"name": "Pools", "components": [dict(
            {"type": "PoolingCentral"}, **{p["name"]: "Pools/" + p["name"] for p in pools})],
            "children": pools})
        self.objs.append({"template": "templates/ui/MenusCrowd.json", "name": "MenusCrowd"})

        # The path runs on past the edge, so that the leader's place on it is known there.
        pontos = []
        s = 0.0
        fim = self.s_borda + 12
        while s < fim:
            x, z, _ = self.rota.pose(min(s, self.s_borda)) if s <= self.s_borda else \
                self.rota.ponto(self.s_borda)
            if s > self.s_borda:
                _, _, yaw = self.rota.pose(self.s_borda)
                xb, zb, _ = self.rota.pose(self.s_borda)
                x = xb + math.sin(math.radians(yaw)) * (s - self.s_borda)
                z = zb + math.cos(math.radians(yaw)) * (s - self.s_borda)
            pontos.append({"name": "P%d" % len(pontos), "position": vec(x, 0, z)})
            s += 8.0
        self.objs.append({"name": "Caminho", "components": [{"type": "SplinePath"}],
                          "children": pontos})
        self.objs.append({"name": "Guia", "tag": "Guia", "position": vec(x0, 0, z0),
                          "components": [
                              {"type": "SplineWalker", "spline": "Caminho", "speed": VELOCIDADE,
                               "enabled": False},
                              {"type": "Guide"}]})
        # The marker carries the "Linha" volume that wakes waiting runners a little ahead of
        # the crowd's middle.
        self.objs.append({"name": "Marcador", "position": vec(x0, 0, z0), "children": [{
            "name": "Linha", "tag": "Linha", "layer": LAYER_VOLUME,
            "position": [0, 1, 4], "components": [
                {"type": "BoxCollider", "size": vec(self.largura + 4, 3, 10),
                 "isTrigger": True}]}]})

        self.pista()
        extra = self.zonas()
        self.agua(extra + 60)
        for s0, s1 in self.bordas:
            c = s1 - s0
            for lado, tag in ((1, "LimiteD"), (-1, "LimiteE")):
                w = self.largura_em((s0 + s1) / 2)
                self.caixa(self._nome(tag), (s0 + s1) / 2, lado * (w / 2 - 0.5), 1,
                           (1.0, 2, c), layer=LAYER_VOLUME, gatilho=True, tag=tag)
                # A low kerb shows the edge.
                self.objs.append({
                    "name": self._nome("Meiofio"),
                    "position": vec(*self._xz(s0 + c / 2, lado * (w / 2 - 0.15), 0.12)),
                    "rotation": vec(0, self.rota.pose(s0 + c / 2)[2], 0),
                    "components": [{"type": "MeshRenderer", "mesh": "box",
                                    "size": vec(0.3, 0.24, c),
                                    "material": {"look": "simple",
                                                 "color": [1, 1, 1, 1]}}]})
        for s, c, lado, lat, w in self.laterais:
            w = w or self.largura_em(s) / 2
            self.caixa(self._nome("Empurra"), s + c / 2, lat, 1, (w, 2, c),
                       layer=LAYER_VOLUME, gatilho=True,
                       comps=[{"type": "NearTrigger", "mySide": lado}])
            # Arrows on the floor say which way it pushes.
            for k in range(int(c // 2)):
                x, z, yaw = self.rota.ponto(s + 1 + 2 * k, lat)
                self.objs.append({
                    "name": self._nome("Seta"), "position": vec(x, 0.02, z),
                    "rotation": vec(90, yaw + (90 if lado > 0 else -90), 0),
                    "components": [{"type": "SpriteRenderer", "sprite": "arrowUp",
                                    "size": [1.2, 1.2], "color": [0.3, 0.5, 1, 0.9]}]})
        for s, lat, w in self.obstaculos:
            self.caixa(self._nome("Obstaculo"), s, lat, 0.75, (w, 1.5, 1.2),
                       cor=(0.85, 0.35, 0.3))
        # The funnel: from before the "Final" volume to the end point the edges push every
        # runner toward the middle, so that the leader, wherever it ran, comes within 3 m of
        # the end point.
        s0, s1 = self.s_final - 30, self.s_ponto
        meio = 0.8
        lado_w = self.largura / 2 - meio
        for lado, tag in ((1, "LimiteD"), (-1, "LimiteE")):
            self.caixa(self._nome("Funil" + tag), (s0 + s1) / 2, lado * (meio + lado_w / 2), 1,
                       (lado_w, 2, s1 - s0), layer=LAYER_VOLUME, gatilho=True, tag=tag)
            for k in range(int((s1 - s0) // 4)):
                x, z, yaw = self.rota.ponto(s0 + 2 + 4 * k, lado * (meio + lado_w / 2))
                self.objs.append({
                    "name": self._nome("SetaFunil"), "position": vec(x, 0.02, z),
                    "rotation": vec(90, yaw + (-90 if lado > 0 else 90), 0),
                    "components": [{"type": "SpriteRenderer", "sprite": "arrowUp",
                                    "size": [1.0, 1.0], "color": [1, 1, 1, 0.8]}]})
        self.caixa("Final", self.s_final, 0, 1.5, (self.largura + 6, 3, 1),
                   layer=LAYER_VOLUME, gatilho=True, tag="Final")
        # The finish line on the floor.
        x, z, yaw = self.rota.pose(self.s_final)
        self.objs.append({"name": "Chegada", "position": vec(x, 0.02, z), "rotation": vec(0, yaw, 0),
                          "components": [{"type": "MeshRenderer", "mesh": "box",
                                          "size": vec(self.largura, 0.04, 1.2),
                                          "material": {"look": "unlit", "color": [1, 1, 1, 1],
                                                       "texture": "flagChecker",
                                                       "textureScale": vec(self.largura / 1.2, 1)}}]})
        x, z, _ = self.rota.pose(self.s_ponto)
        self.objs.append({"name": "PontoFinal", "position": vec(x, 0, z)})

        # The crowd, in columns at the start, and the waiting runners.
        for i in range(self.corredores):
            col, fila = i % self.colunas, i // self.colunas
            lat = (col - (self.colunas - 1) / 2) * self.espaco
            x, z, yaw = self.rota.ponto(8 - fila * self.espaco, lat)
            self.objs.append({"template": "templates/crowd/Jogador.json",
                              "name": "Jogador%d" % i, "position": vec(x, 0, z),
                              "rotation": vec(0, yaw, 0)})
        k = 0
        for s, laterais in self.esperando:
            for lat in laterais:
                x, z, yaw = self.rota.ponto(s, lat)
                self.objs.append({"template": "templates/crowd/JogadorEsperando.json",
                                  "name": "Esperando%d" % k, "position": vec(x, 0, z),
                                  "rotation": vec(0, yaw + 180, 0)})
                k += 1
        return {"objects": self.objs}

    def _xz(self, s, lateral, y):
        x, z, _ = self.rota.ponto(s, lateral)
        return x, y, z

    # ---- the script that wins it ----
    def script(self, estrelas):
        filas = math.ceil(self.corredores / self.colunas)
        linhas = [
            '# Crowd map %d, "%s": %d runners%s.' % (
                self.numero, self.nome, self.corredores,
                "" if not self.esperando else ", %d waiting" % sum(
                    len(l) for _, l in self.esperando)),
            "# Taps and waits only: play from the main menu, a tap before each gap, the final",
            "# jump at the edge. It checks the star value stored for this map.",
            "# estrelas: %d" % estrelas,
            "wait 0.5",
            "tap 270 330                # Play",
            "until ControleJumper.modo == play timeout 5",
        ]
        alcance = distancia_pulo(1)
        filas = math.ceil(self.corredores / self.colunas)
        frente = (filas - 1) * self.espaco / 2  # the front row, ahead of the crowd's middle
        for s, c, adiantar in sorted(self.buracos):
            # The front row takes off half a metre before the gap (a runner jumps about 0.1 s
            # after the tap, and a frame later).
            gatilho = s - 0.5 - frente - 0.1 * VELOCIDADE - 0.1 - adiantar
            linhas.append("until ControleJumper.marcadorDistancia >= %.1f timeout 60   "
                          "# a %.1f m gap at %.0f m" % (gatilho, c, s))
            linhas.append("tap 270 600")
        linhas += [
            "until ControleJumper.leaderPronto == true timeout 90   # grown, ready to jump",
            "until ControleJumper.leaderDistancia >= %.1f timeout 60   # near the edge" % (
                self.s_borda - 2.6),
            "tap 270 600                # the final jump",
            "until ControleJumper.estrelasFinal >= 5 timeout 60",
            "print ControleJumper.quantosChegaram",
            "print ControleJumper.leaderScaleTarget",
            "print ControleJumper.estrelasFinal",
            "pref get MAPAS",
            "quit",
        ]
        return "\n".join(linhas) + "\n"


def mapas():
    # A crowd jump carries a runner about 6 m: a gap of g metres leaves a take-off window of
    # about 5.3 - g m, which the crowd's depth and the ripple (0.9 m) must fit, or the back
    # rows are lost. Big crowds run in wide, shallow blocks on wide tracks.
    m1 = Mapa(1, "Primeira Corrida", "prado", 10, 5,
              [(0, 0), (0, 60), (0, 140)], 10)
    m1.buraco(40, 2.5)
    m1.estrelas = 7  # ten runners make a leader of ten at most: zone 10

    m2 = Mapa(2, "Esperando no Caminho", "praia", 20, 7,
              [(0, 0), (0, 40), (6, 80), (6, 120), (0, 160), (0, 220)], 12)
    m2.buraco(36, 2.4).espera(62, [-2.4, 0, 2.4]).buraco(96, 2.4).espera(128, [-1.2, 1.2])
    m2.estrelas = 9

    m3 = Mapa(3, "Empurra-Empurra", "doce", 25, 9,
              [(0, 0), (0, 50), (-8, 100), (-8, 150), (0, 200), (0, 260)], 14)
    m3.buraco(34, 2.2).borda(55, 95).lateral(60, 12, 1, -3).lateral(78, 12, -1, 3)
    m3.espera(104, [-3, -1, 1, 3]).buraco(120, 2.2).estreito(140, 175, 11).borda(140, 175)
    m3.lateral(150, 10, 1, 0, 11).buraco(180, 2.2)
    m3.estrelas = 9

    m4 = Mapa(4, "Pedras e Pontes", "bosque", 35, 12,
              [(0, 0), (0, 60), (10, 110), (10, 160), (-4, 210), (-4, 250), (0, 300)], 16,
              espaco=1.0)
    m4.buraco(32, 2.0).obstaculo(58, -6).obstaculo(70, 6)
    m4.espera(90, [-3.6, -1.2, 1.2, 3.6]).buraco(110, 2.2).estreito(128, 160, 13).borda(128, 160)
    m4.lateral(136, 8, -1, 0, 13).buraco(175, 2.0).espera(200, [-2, 0, 2]).buraco(222, 2.2)
    m4.estrelas = 9

    m5 = Mapa(5, "A Grande Multidao", "neve", 50, 17,
              [(0, 0), (0, 50), (-10, 100), (-10, 150), (6, 200), (6, 250), (-2, 300),
               (-2, 330), (0, 380)], 20, espaco=1.0)
    # The side volumes push the outer columns in: pushed into the others, the crowd would
    # tangle and grow deeper than the gaps allow.
    m5.buraco(30, 1.8).obstaculo(52, -8).borda(60, 100).lateral(66, 8, 1, -8, 4)
    m5.lateral(66, 8, -1, 8, 4).buraco(118, 1.8, 1.5).espera(135, [-4.8, -2.4, 0, 2.4, 4.8])
    m5.estreito(150, 190, 16).borda(150, 190).lateral(158, 8, 1, -6.5, 3).lateral(158, 8, -1, 6.5, 3)
    m5.buraco(200, 2.0)
    m5.obstaculo(228, -8).obstaculo(228, 8).espera(255, [-3, 0, 3])
    m5.buraco(272, 2.0).buraco(300, 1.8)
    m5.estrelas = 9
    return [m1, m2, m3, m4, m5]


def escreve_todos(escreve):
    pasta_scripts = os.path.join(RAIZ, "tests", "crowd", "maps")
    os.makedirs(pasta_scripts, exist_ok=True)
    for m in mapas():
        escreve("scenes/crowd/crowd%d.json" % m.numero, m.cena())
        with open(os.path.join(pasta_scripts, "crowd%d.script" % m.numero), "w") as f:
            f.write(m.script(m.estrelas))
