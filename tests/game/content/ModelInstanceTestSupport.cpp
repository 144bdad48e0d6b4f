/*
 * Stands in for the engine side of the model code: fake effects and callbacks that note each
 * lookup, bind and render in one shared recorder. Creating a FakeServices clears the recorder and
 * installs the callbacks, and destroying it uninstalls them, so it has to live as long as any
 * model work in a test. Tests steer the answers by changing the recorder, through effect formats,
 * settings switched off or the NO_EFFECT tag, and then read the events and counters back.
 * MakeModel supplies ready models whose vertices the fake ground light and shadow tell apart by x.
 */
#include "ModelInstanceTestSupport.h"

namespace instancetest
{
Recorder& Record()
{
    static Recorder recorder;
    return recorder;
}

namespace
{
std::string Name(ShaderEffect* effect)
{
    return effect != nullptr ? ((FakeEffect*)effect)->name : std::string("null");
}

ShaderEffect* Find(ModelSurfaceMaterial* material, bool skinned, bool lit)
{
    Recorder& r = Record();
    // Refused searches return before anything is recorded, so they leave no event. Otherwise
    // skinned wins over lit.
    if (r.noEffects || material == nullptr || material->tags.Has("NO_EFFECT"))
    {
        return nullptr;
    }
    r.events.push_back("find " + std::string(material->name.CStr()) + " " + material->tags.Format().CStr());
    return (ShaderEffect*)(skinned ? &r.skinned : (lit ? &r.lit : &r.unlit));
}

uint32_t Format(const ShaderEffect* effect)
{
    return effect != nullptr ? ((const FakeEffect*)effect)->format : 0;
}

void Bind(ShaderEffect* effect)
{
    Record().events.push_back("bind " + Name(effect));
}

void BindTextures(ShaderEffect*, const ModelSurfaceMaterial* material)
{
    Record().events.push_back("textures " + std::string(material ? material->name.CStr() : "null"));
}

void SetObjectUniforms(ShaderEffect*, const ModelDrawItem*) {}

void Render(ShaderEffect*, const ModelDrawItem* item)
{
    Record().rendered.push_back(item);
    Record().events.push_back("render " + std::string(item->surface ? item->surface->name.CStr() : "null"));
}

void SetFrameUniforms(ShaderEffect* effect)
{
    Record().events.push_back("frame " + Name(effect));
}

bool SettingOn(const char* name)
{
    // A setting counts as on unless a test has listed its name.
    for (const std::string& off : Record().settingsOff)
    {
        if (off == name)
        {
            return false;
        }
    }
    return true;
}
bool GroundLight(float x, float, Color* color)
{
    Record().groundQueries++;
    *color = {x > 5 ? 1.0f : 0.0f, 0.5f, 0, 1};
    return true;
}

bool Shadowed(const ModelInstance*, const ModelLight*, const float* vertex)
{
    Record().shadowQueries++;
    return vertex[0] > 5; // vertices right of x = 5 lie in shadow
}
} // namespace

FakeServices::FakeServices()
{
    Recorder& r = Record();
    r.events.clear();
    r.rendered.clear();
    r.settingsOff.clear();
    r.noEffects = false;
    r.groundQueries = r.shadowQueries = 0;
    // Formats are reset too, as the recorder outlives a single test and one of them changes a
    // format.
    r.lit.format = r.unlit.format = r.skinned.format = 0;
    static const ModelServices model = {&Find, &Format};
    Model_SetServices(&model);
    ModelDrawServices draw = {};
    draw.bindEffect = &Bind;
    draw.bindTextures = &BindTextures;
    draw.setObjectUniforms = &SetObjectUniforms;
    draw.render = &Render;
    draw.setFrameUniforms = &SetFrameUniforms;
    draw.isSettingOn = &SettingOn;
    draw.getGroundLightColor = &GroundLight;
    draw.isVertexShadowed = &Shadowed;
    ModelDraw_SetServices(&draw);
}

FakeServices::~FakeServices()
{
    Model_SetServices(nullptr);
    ModelDraw_SetServices(nullptr);
}

Model* MakeModel(const std::vector<std::string>& materials, int32_t pass)
{
    Model* model = new Model();
    model->name = "test";
    float x = 0;
    for (const std::string& name : materials)
    {
        ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
        m->name = name.c_str();
        m->pass = pass;
        model->AddMaterial(m);
        // Right triangles 10 wide, starting 20 apart: x 0 to 10, then 20 to 30. Material and
        // surface share a name, so events of either kind can be matched to the surface.
        ModelSurface* s = MakeSurface({x, 0, 0, x + 10, 0, 0, x, 10, 0}, {0, 1, 2}, name.c_str());
        s->material = m;
        model->AddSurface(s);
        x += 20;
    }
    // The derived data is computed once all surfaces are in. The caller owns the returned model.
    model->CalculateBounds();
    model->CalculateBoundingSphere();
    model->FillVertexArrays();
    return model;
}
} // namespace instancetest
