<?xml version="1.0" encoding="UTF-8"?>
<tileset name="items" tilewidth="60" tileheight="60">
 <image source="items.png"/>
</tileset>
