-- Report lines built by joining pieces and numbers turned into text, the
-- lines gathered into pages by concatenation, and the pages' bytes summed.
local page, pages, total, check, line = "", 0, 0, 0, nil
for i = 0, 200000 - 1 do
  line = "item " .. tostring(i) .. ": " .. string.format("%04d", i * 37 % 1000) .. " = " .. string.format("%f", i / 4.0)
  if i % 3 == 0 then line = line .. " (" .. tostring(i % 7) .. " left)" end
  page = page .. line .. "\n"
  if i % 50 == 49 then
    total = total + #page
    for k = 1, #page, 97 do check = (check * 31 + string.byte(page, k)) & 0xffffff end
    page = ""
    pages = pages + 1
  end
end
print(pages .. " " .. total .. " " .. check)
print(line)
