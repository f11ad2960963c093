-- 1000 labels in a TrueType font, each changing every frame, drawn with love.graphics.print:
-- what orrery's changingtextengine frame does, for callgrind to count. FRAMES frames, then it
-- quits; LABELFONT is the font file, at 16 pixels
local frames = tonumber(os.getenv("FRAMES") or "100")
local drawn = 0

-- A fault ends the run, rather than showing LÖVE's error screen for ever
function love.errorhandler(message)
  io.stderr:write(tostring(message), "\n")
  os.exit(1)
end

function love.load()
  -- LÖVE's own files are its game's folder: a font elsewhere is read as data
  local file = assert(io.open(os.getenv("LABELFONT"), "rb"))
  local bytes = file:read("*a")
  file:close()
  love.graphics.setFont(love.graphics.newFont(love.filesystem.newFileData(bytes, "label.ttf"), 16))
end

function love.draw()
  drawn = drawn + 1
  for i = 0, 999 do
    love.graphics.print("label " .. ((drawn * 7 + i) % 1000000), (i * 37) % (800 - 32), (i * 53) % (450 - 32))
  end
  if drawn >= frames then love.event.quit() end
end
