function OnMetaDataRead() { return { id = "refuse", hidden = "True" }; }
function OnInitialize(first, second) { return false; }
