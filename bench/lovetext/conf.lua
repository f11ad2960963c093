-- LÖVE's side of the changing text benchmark: the window of orrery's frames, no vsync, and
-- none of the modules the frames do not use
function love.conf(t)
  t.window.title = "love frames"
  t.window.width = 800
  t.window.height = 450
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.video = false
end
