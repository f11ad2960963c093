-- The benchmark the first argument names, which is given the arguments after it:
--   love bench/love world N FRAMES
--   love bench/love text
--   love bench/love physics ROWS WARM TICKS
local which = arg[2]
assert(which == "world" or which == "text" or which == "physics", "love bench/love world|text|physics ...")
require(which)
local load = love.load
if load ~= nil then
  function love.load(args)
    table.remove(args, 1)
    load(args)
  end
end
