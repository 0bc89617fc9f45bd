-- A text built by appending a short piece at a time: each step copies the
-- text so far, in both languages.
local s = ""
for i = 1, SCALE do s = s .. "xy" end
print(#s)
