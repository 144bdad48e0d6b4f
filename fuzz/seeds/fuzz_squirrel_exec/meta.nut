function OnMetaDataRead() { return { id = "a", n = 1, f = 0.5, b = false }; }
function main() { local t = []; for (local i = 0; i < 10; i++) t.append(m_clamp01f(i * 0.2)); print(t.len()); }
