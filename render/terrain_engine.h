// The renderer's side of the terrain library: block shapes from the block-shape cache and
// their geometry for the probes. Install it with TRNL_SetEngine(GetShapeTerrainEngine()).
#pragma once

class TerrainEngine;

TerrainEngine* GetShapeTerrainEngine();
