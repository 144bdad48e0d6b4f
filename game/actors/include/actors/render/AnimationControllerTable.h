// Every animation controller class by registration name (an animation's "controller" in an actor type), in
// the order the framework registers them. A new controller is one line in AnimationControllerTable.cpp.
#pragma once

#include <span>

class ActorAnimationController;
class ActorAnimationControllerRegistry;

struct AnimationControllerClass
{
    const char* name;
    ActorAnimationController* (*create)(const char* name);
};

std::span<const AnimationControllerClass> Actors_AnimationControllerClasses();
// Registers a controller of every class, in the table's order.
void Actors_RegisterAnimationControllers(ActorAnimationControllerRegistry* registry);
