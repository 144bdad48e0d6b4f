// Counts its calls in globals so a test can read them back.
calls <- "";
user <- -1;
function OnMetaDataRead()
{
    return { id = "dash", name = "Dash", description = "Quick move", hidden = "TRUE",
             activations_before_cooldown = "2", number_of_activations = "3", cooldown_time = "1.5",
             activation_cost = "10", cost_per_second = "4.5", icon = "dash_icon" };
}
function OnInitialize(first, second)
{
    user = first;
    calls += "init " + first + " " + second + " " + typeof first + ";";
    return true;
}
function OnUpdate(dt) { calls += "update " + dt + " " + typeof dt + ";"; }
function IsFinished() { return calls.find("up;") != null; }
function OnTriggerDown() { calls += "down;"; }
function OnTriggerUp() { calls += "up;"; }
function OnDestroy() { ::destroyed <- true; }
