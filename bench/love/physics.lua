-- The benchmark's pyramid in LÖVE 11.4's love.physics, built as bench/physics.cpp builds it:
-- the same boxes, ground, gravity, metre and iterations. Steps WARM ticks, then TICKS more,
-- each inside stepped(), and prints the median time of a tick.
--   love bench/love physics ROWS WARM TICKS
local SIDE, SCALE, TICK = 16, 32, 1 / 60

local function stepped(world)
  world:update(TICK, 8, 3)
end

function love.load(args)
  local rows, warm, ticks = tonumber(args[1]), tonumber(args[2]), tonumber(args[3])
  love.physics.setMeter(SCALE)
  local world = love.physics.newWorld(0, 9.8 * SCALE, true)
  local ground = love.physics.newBody(world, 0, 50, "static")
  love.physics.newFixture(ground, love.physics.newRectangleShape(4000, 100)):setFriction(0.6)
  for r = 0, rows - 1 do
    for i = 0, rows - r - 1 do
      local b = love.physics.newBody(world, i * SIDE - (rows - r - 1) * SIDE / 2, -SIDE / 2 - r * SIDE, "dynamic")
      love.physics.newFixture(b, love.physics.newRectangleShape(SIDE, SIDE), 1):setFriction(0.6)
    end
  end
  for _ = 1, warm do stepped(world) end
  local times = {}
  for t = 1, ticks do
    local start = love.timer.getTime()
    stepped(world)
    times[t] = (love.timer.getTime() - start) * 1e9
  end
  table.sort(times)
  print(string.format("median_ns=%.0f", times[math.floor(#times / 2) + 1]))
  love.event.quit()
end
