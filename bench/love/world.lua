-- LÖVE 11.4 drawing the world orrery-frames' worldraw draws: n 8 by 8 sprites spread so that
-- about 1% of 100,000 show, each tested against the view's box by hand, the view scrolling a
-- pixel a frame; it quits after the frames asked for
--   love bench/love world N FRAMES
local WIDTH, HEIGHT, SIDE = 800, 450, 8
local n, frames = 100000, 60
local xs, ys = {}, {}
local image
local frame = 0
local worldw, worldh

function love.load(arg)
  n = tonumber(arg[1]) or n
  frames = tonumber(arg[2]) or frames
  local k = 10 * math.sqrt(n / 100000)
  worldw, worldh = WIDTH * k, HEIGHT * k
  -- The same generator as orrery-frames', so the same world
  local seed = 12345ULL
  local function nextvalue()
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL
    return tonumber(seed / 1099511627776ULL) / 16777216
  end
  for i = 1, n do
    xs[i] = nextvalue() * (worldw - SIDE)
    ys[i] = nextvalue() * (worldh - SIDE)
  end
  local data = love.image.newImageData(8, 8)
  data:mapPixel(function(x, y)
    if (math.floor(x / 4) + math.floor(y / 4)) % 2 == 0 then return 200 / 255, 80 / 255, 40 / 255, 1 end
    return 1, 1, 1, 1
  end)
  image = love.graphics.newImage(data)
  image:setFilter("nearest", "nearest")
end

function love.draw()
  local tx = worldw / 2 + frame % 400
  local ty = worldh / 2 + (frame % 200) / 2
  local left, top = tx - WIDTH / 2, ty - HEIGHT / 2
  local right, bottom = left + WIDTH, top + HEIGHT
  love.graphics.push()
  love.graphics.translate(-left, -top)
  local draw = love.graphics.draw
  for i = 1, n do
    local x, y = xs[i], ys[i]
    if x < right and x + SIDE > left and y < bottom and y + SIDE > top then draw(image, x, y) end
  end
  love.graphics.pop()
  frame = frame + 1
  if frame >= frames then love.event.quit() end
end
