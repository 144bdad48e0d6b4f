// Every renderer class by registration name (an actor type's "renderer"), in registration order: the
// framework's ("Default" first, the renderer of types that name no registered one), then the game's. The
// framework's step, the game's listener and the test fixtures register from this one table; a new
// renderer is one line in RendererTable.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "actors/core/ClassTable.h"

class ActorRenderer;
class ActorRendererRegistry;

struct RendererClass
{
    const char* name;
    // The ActorRendererKind its objects have.
    int32_t kind;
    ActorClassStage stage;
    ActorRenderer* (*create)(const char* name, int32_t kind);
};

std::span<const RendererClass> Actors_RendererClasses();
// Registers, in the table's order, a renderer of every class of that stage whose name the registry does
// not hold yet.
void Actors_RegisterRenderers(ActorRendererRegistry* registry, ActorClassStage stage);
