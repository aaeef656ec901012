#pragma once
// The backend connection manager on the app root object. The app root only keeps a reference;
// its services join with the backend client.
#include "engine/Object.h"

namespace Tavlin::Ombrel {

class OmbrelManager : public engine::Behaviour {
    HF_BEHAVIOUR(OmbrelManager, engine::Behaviour)
};

}  // namespace Tavlin::Ombrel
