// raylib's first window, as its own basic example has it: what a program's first frame costs without orrery
#include <raylib.h>

int main() {
    InitWindow(800, 450, "raylib hello");
    SetTargetFPS(60);
    while (!WindowShouldClose()) {
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawText("Congrats! You created your first window!", 190, 200, 20, LIGHTGRAY);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
