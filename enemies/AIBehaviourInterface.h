// AIBehaviourInterface: the state handlers and the damage entry of an enemy brain, in slot order.
#pragma once

namespace game {

template <typename T>
class AIBehaviourInterface {
public:
    virtual ~AIBehaviourInterface() = default;
    virtual void Idle() = 0;
    virtual void Rampage() = 0;
    virtual void Patrol() = 0;
    virtual void Chase() = 0;
    virtual void Attack() = 0;
    virtual void Dead() = 0;
    virtual void RecieveDamage(T DamageAmount) = 0;
    virtual void Wander() = 0;
};

}  // namespace game
