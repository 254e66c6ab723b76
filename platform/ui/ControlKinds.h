#pragma once

class LayoutLoader;

// Registers the layout kinds of the controls ("Label", "Button", "ImageView", ...) with the
// loader. LayoutLoader::shared() calls it once. It lives in ControlKinds.cpp beside the controls,
// which the controls' author owns; the first ControlKinds.cpp registers nothing and is meant to be
// replaced.
void registerControlKinds(LayoutLoader& loader);
