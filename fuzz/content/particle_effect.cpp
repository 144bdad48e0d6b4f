// Particle effect files: arbitrary bytes as an effect database, loaded, chosen at every detail level, written
// back to nodes; the tail of the input also goes through each parameter's text form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cv/DataManager.h"
#include "content/ParticleEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("effects/fuzz.xml");
    if (database.LoadFromMemory(data, size))
    {
        ParticleEffect effect("effects/fuzz.xml");
        effect.Load(&database);
        for (int level = 0; level < PARTICLE_DETAIL_LEVEL_COUNT; ++level)
        {
            effect.ChooseList(level);
        }
        DMDatabase out;
        for (ParticleComponentList* list : effect.lists)
        {
            if (list)
            {
                DMArray* array = out.CreateArray("DEFAULT");
                for (ParticleEffectComponent* c : *list)
                {
                    c->Save(array->AddNode());
                }
            }
        }
    }
    std::string text((const char*)data, size);
    ParticleEffectComponent component;
    for (ParticleEffectParameter* p : component.parameters)
    {
        if (p->type != PEP_PARTICLE_EFFECT)
        {
            p->Parse(text.c_str());
            p->ToString();
        }
    }
    ParticleEffectManager::GetInstance()->Shutdown();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    return 0;
}
