-- A short show: an orange box and a greeting over the backdrop for a few frames, the last one
-- kept as show.png beside the script.
ry.Setup(64, 64)
ry.InkAlpha(255)
local frames = 0
while ry.Run() and frames < 3 do
  ry.Ink(ry.RGB(255, 128, 0))
  ry.Box(8, 8, 40, 40)
  ry.Text(2, 48, "hello", frames)
  ry.Sync()
  frames = frames + 1
end
ry.ScreenShot("show.png")
