-- A text of words split at its spaces again and again, each word compared
-- with a short list of keywords and the longest word kept.
local vocabulary = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}
local keywords = {"gamma", "eta", "omega", "epsilon"}
local parts = {}
local seed = 1
for i = 0, 2000 - 1 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  parts[#parts + 1] = vocabulary[(seed >> 16) % 8 + 1] .. tostring(i % 10) .. " "
end
local text = table.concat(parts)
local matches, words, longest = 0, 0, ""
for round = 1, 300 do
  local start = 1
  while true do
    local stop = string.find(text, " ", start, true)
    if not stop then break end
    local word = string.sub(text, start, stop - 1)
    words = words + 1
    local stem = string.sub(word, 1, #word - 1)
    for i = 1, 4 do
      if stem == keywords[i] then
        matches = matches + 1
        break
      end
    end
    if #word > #longest or (#word == #longest and word > longest) then longest = word end
    start = stop + 1
  end
end
print(words .. " " .. matches .. " " .. longest)
