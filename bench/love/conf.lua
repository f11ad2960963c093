-- One LÖVE game for the three benchmarks, the first argument naming which (main.lua): the
-- frame benchmarks in a window of orrery's frames with no vsync, the physics with no window,
-- and each with none of the modules it does not use
function love.conf(t)
  local which = arg[2]
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.video = false
  if which == "physics" then
    t.window = nil
    t.modules.window = false
    t.modules.graphics = false
  else
    t.window.title = "love " .. tostring(which)
    t.window.width = 800
    t.window.height = 450
    t.window.vsync = 0
    t.modules.physics = false
  end
end
