(struct Bone
{
	float4x4 transform;
	float weight;
};

const int kBoneCount = 4;
const float kScale = 2.0;

float4 Skin(Bone bones[4], float4 position)
{
	float4 result = float4(0.0, 0.0, 0.0, 0.0);
	for (int i = 0; i < kBoneCount; ++i)
	{
		result += position * bones[i].transform * bones[i].weight;
	}
	return result;
}

void main()
{
	Bone bones[4];
	int i = 0;
	while (i < 4)
	{
		bones[i].transform = kScale > 1.0 ? constants.world : bones[0].transform;
		bones[i].weight = 0.25;
		i++;
	}
	float4 skinned = Skin(bones, input.position);
	output.position = skinned * constants.world * kScale;
	output.color = input.color * float(input.vertex_id % 3);
}
